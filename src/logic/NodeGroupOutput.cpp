/*
 * Carries a signal that reaches this node inside a bundle out through a port of the bundle node
 * itself. The port is held as a raw pointer beside a weak reference to the node that owns it, so
 * users ask get_outputPort, which yields null once that owner is gone. A freshly placed node gets
 * its port in construct, and a change of bundle gives it another in moveToNodeGroup; a node built
 * from stored data has to be bound afterwards through set_outputPort. The tag doubles as the
 * caption of the port, and updateGroupLabel copies it there.
 */
#include "logic/NodeGroupOutput.h"

#include "app/Builder.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "logic/Delivery.h"
#include "logic/Link.h"
#include "logic/NodeGroup.h"
#include "logic/NodeGroupInput.h"
#include "logic/Port.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/Workbench.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic {

namespace {
SavedKey outPortIdKey()
{
    return SavedKey::text<NodeGroupOutput>(
        "portId", [](const NodeGroupOutput& n) { return n.portId; },
        [](NodeGroupOutput& n, std::optional<std::string> v) { n.portId = std::move(v); });
}
SavedKey outputTagKey()
{
    return SavedKey::text<NodeGroupOutput>(
        "tag", [](const NodeGroupOutput& n) { return n.get_tag(); },
        [](NodeGroupOutput& n, std::optional<std::string> v) { n.set_tag(std::move(v)); });
}
} // namespace

void NodeGroupOutput::construct(IBehaviorHost& host, const Value* data)
{
    name = "Bundle Output";
    _tag = "output";
    inputNames = {"out"};
    iconName = "arrow_up.png";
    initNode(host, data, 1, 0);
    serializable(data, {outPortIdKey(), outputTagKey()});
    auto* wb = ui::Workbench::get_inFocus();
    // Only a node made without data claims a new port. A stored one already names its port in
    // portId, and adding another here would give the bundle one port too many.
    if (!data && wb) {
        if (auto bundle = NodeGroup::byId(wb->groupId)) {
            if (Port* port = bundle->addOutput()) {
                set_outputPort(port);
                port->set_nodeGroupOutput(std::static_pointer_cast<NodeGroupOutput>(shared_from_this()));
                portId = port->get_id();
                QLOG("New NodeGroupOutput added - outputPort:", port->toString(), " groupId:", wb->groupId);
            }
        }
    }
    QLOG("NodeGroupOutput ctor");
}

Port* NodeGroupOutput::get_outputPort() const
{
    return _outputPortOwner.expired() ? nullptr : _outputPort;
}

Port* NodeGroupOutput::set_outputPort(Port* port)
{
    _outputPort = port;
    // A port without a node leaves the owner empty, which counts as expired, so get_outputPort
    // then returns null although the pointer is set.
    _outputPortOwner = port && port->node ? port->node->weak_from_this() : std::weak_ptr<Node>();
    updateGroupLabel();
    return port;
}

void NodeGroupOutput::makeRenderable(bool force)
{
    Node::makeRenderable(force);
    updateGroupLabel();
}

void NodeGroupOutput::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Port* port = get_outputPort();
    if (!port) {
        QLOG("ERROR: missing output port");
        return;
    }
    Node::evaluate(entity, value, inputIndex);
    {
        // The bundle node's port: delivered as the bundle's own output would, under the same nesting limit.
        if (!deliver(*port, entity, value, this)) return;
    }
    if (app::Builder::live && isOnStage()) {
        lightSignal(*port, value);
    }
}

// Swaps the bundle part of portId for the new bundle id and keeps the port's suffix. When no
// suffix can be read, portId stays as it was and the result is false.
bool NodeGroupOutput::remapPortId(const std::string& bundleId)
{
    auto suffix = portSuffix(portId ? *portId : std::string());
    if (!suffix) {
        QLOG("ERROR: bundle output ", toString(), " has no port index in its portId '",
             portId ? *portId : std::string("null"), "'; left unbound");
        return false;
    }
    QLOG("REMAP posrt id from ", portId ? *portId : std::string("null"), " to ", bundleId, "+", *suffix);
    portId = bundleId + *suffix;
    return true;
}

void NodeGroupOutput::moveToNodeGroup(const std::string& groupId)
{
    // The old port is given up while get_group still names the old bundle; after set_group that
    // bundle could not be found this way.
    if (auto current = NodeGroup::byId(get_group())) current->removeOutput(*this);
    set_group(groupId);
    if (auto next = NodeGroup::byId(groupId)) {
        Port* port = next->addOutput();
        set_outputPort(port);
        if (port) port->set_nodeGroupOutput(std::static_pointer_cast<NodeGroupOutput>(shared_from_this()));
        updateGroupLabel();
        portId = port ? std::optional<std::string>(port->get_id()) : std::nullopt;
    }
}

void NodeGroupOutput::updateGroupLabel()
{
    Port* port = get_outputPort();
    if (!port) return;
    std::string text = get_tag() ? get_tag()->substr(0, LABEL_MAX) : std::string();
    // A port that has a label shows the text at once, ending 2 left of its sprite: a sprite at 102
    // and a label 30 wide give x = 70. A port without one keeps the text as its name, from which
    // makeRenderable later builds the label.
    if (port->label) {
        port->label->set_text(text);
        port->label->draw();
        port->label->setX(platform::runtime::NumberFormat::toInt(port->sprite->x() - (port->label->get_width() + 2)));
    } else {
        port->name = text;
    }
}

void NodeGroupOutput::cleanup()
{
    // Holds the node for the whole call, since removeOutput may let go of the last other
    // reference. Unlike shared_from_this, lock gives null instead of throwing when no owner is
    // left.
    auto keep = weak_from_this().lock();
    if (!isCleanedUp() && NodeGroup::exists(get_group())) NodeGroup::byId(get_group())->removeOutput(*this);
    Node::cleanup();
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> NodeGroupOutput::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<NodeGroupOutput>::create(*this, "behavior-bundles-new-output");
}

} // namespace logic

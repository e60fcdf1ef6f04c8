/*
 * Carries a signal from a bundle's port into the sub-graph: the bundle calls evaluate here, and
 * the value leaves through output 0. The node finds its port by comparing the portId string with
 * the ids of the bundle's ports, and gets that string from addInput when newly made or moved. The
 * bundle is looked up by id each time, so it must be registered.
 */
#include "logic/NodeGroupInput.h"

#include "components/Label.h"
#include "logic/NodeGroup.h"
#include "logic/Port.h"
#include "platform/runtime/Log.h"
#include "ui/Workbench.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <cctype>

namespace logic {

std::optional<std::string> portSuffix(const std::string& portId)
{
    // Walks back over the trailing digits. For "b7i12" it stops at 3, the kind letter is at index
    // 2 and the result is "i12". At least one character must precede the letter, so a bare "i3"
    // gives nothing.
    size_t digits = portId.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(portId[digits - 1]))) --digits;
    if (digits == portId.size() || digits < 2) return std::nullopt;
    char kind = portId[digits - 1];
    if (kind != 'i' && kind != 'o') return std::nullopt;
    return portId.substr(digits - 1);
}

namespace {
SavedKey portIdKey()
{
    return SavedKey::text<NodeGroupInput>(
        "portId", [](const NodeGroupInput& n) { return n.portId; },
        [](NodeGroupInput& n, std::optional<std::string> v) { n.portId = std::move(v); });
}
SavedKey inputTagKey()
{
    return SavedKey::text<NodeGroupInput>(
        "tag", [](const NodeGroupInput& n) { return n.get_tag(); },
        [](NodeGroupInput& n, std::optional<std::string> v) { n.set_tag(std::move(v)); });
}
} // namespace

void NodeGroupInput::construct(IBehaviorHost& host, const Value* data)
{
    name = "Bundle Input";
    _tag = "input";
    outputNames = {"out"};
    iconName = "arrow_down.png";
    initNode(host, data, 0, 1);
    serializable(data, {portIdKey(), inputTagKey()});
    auto* wb = ui::Workbench::get_inFocus();
    // Only a node made without saved data asks the bundle in focus for a port; a loaded one brings
    // its own portId.
    if (!data && wb) {
        if (auto bundle = NodeGroup::byId(wb->groupId)) {
            std::string id = bundle->addInput(*this);
            if (!id.empty()) portId = id;
            QLOG("New NodeGroupInput added - portId:", portId ? *portId : std::string("null"),
                 " groupId:", wb->groupId);
        }
    }
    QLOG("NodeGroupInput ctor");
}

void NodeGroupInput::makeRenderable(bool force)
{
    Node::makeRenderable(force);
    updateGroupLabel();
}

void NodeGroupInput::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    // The index belongs to the bundle's port list and means nothing here, so 0 is passed on.
    Node::evaluate(entity, value, 0);
    evaluateOutputs(entity, value, 0);
}

bool NodeGroupInput::remapPortId(const std::string& bundleId)
{
    auto suffix = portSuffix(portId ? *portId : std::string());
    if (!suffix) {
        QLOG("ERROR: bundle input ", toString(), " has no port index in its portId '",
             portId ? *portId : std::string("null"), "'; left unbound");
        return false;
    }
    QLOG("REMAP posrt id from ", portId ? *portId : std::string("null"), " to ", bundleId, "+", *suffix);
    // With portId "b1i2" and bundle id "b9" the result is "b9i2".
    portId = bundleId + *suffix;
    return true;
}

void NodeGroupInput::moveToNodeGroup(const std::string& groupId)
{
    // Has to run while the group and portId still name the old port, since removeInput finds it by
    // that id.
    if (auto current = NodeGroup::byId(get_group())) current->removeInput(*this);
    set_group(groupId);
    if (auto next = NodeGroup::byId(groupId)) {
        std::string id = next->addInput(*this);
        portId = id.empty() ? std::optional<std::string>() : std::optional<std::string>(id);
    }
    updateGroupLabel();
}

void NodeGroupInput::updateGroupLabel()
{
    auto bundle = NodeGroup::byId(get_group());
    if (!bundle) return;
    Port* port = bundle->inputById(portId ? *portId : std::string());
    if (!port) return;
    std::string text = get_tag() ? get_tag()->substr(0, LABEL_MAX) : std::string();
    // Until the port has a label, the text is kept as its name.
    if (port->label)
        port->label->set_text(text);
    else
        port->name = text;
}

void NodeGroupInput::cleanup()
{
    auto keep = weak_from_this().lock();
    if (!isCleanedUp()) {
        QLOG("cleanup NGI");
        // exists is asked first because byId logs the whole registry when it finds nothing. The
        // port is removed before Node::cleanup, while the group and portId are still in place.
        if (NodeGroup::exists(get_group())) NodeGroup::byId(get_group())->removeInput(*this);
    }
    Node::cleanup();
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> NodeGroupInput::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<NodeGroupInput>::create(*this, "behavior-bundles-new-input");
}

} // namespace logic

/*
 * Runs bundle nodes: grows and shrinks their ports, hands incoming signals to the input node bound
 * to a port, takes nodes in, and writes the sub-graph out as JSON. Membership is stored on the
 * members, as the bundle's id in their group, so collecting or ending members means scanning the
 * class's whole node set. A weak registry keyed by id leads from those stored ids back to live
 * bundles, so a bundle must be registered before lookups by id can find it. Port ids include the
 * port's index, which is why a removal renumbers the ports that remain.
 */
#include "logic/NodeGroup.h"

#include "app/Builder.h"
#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "logic/Delivery.h"
#include "logic/IBehaviorHost.h"
#include "logic/Link.h"
#include "logic/NodeGroupInput.h"
#include "logic/NodeGroupLibrary.h"
#include "logic/NodeGroupOutput.h"
#include "logic/Port.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Log.h"
#include "ui/Workbench.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <set>

namespace logic {

using platform::runtime::Json;

void NodeGroup::construct(IBehaviorHost& host, const Value* data)
{
    name = "Custom";
    iconName = "chart_organisation.png";
    // A new bundle asks for no inputs and no outputs; addInput and addOutput append ports later,
    // one at a time.
    initNode(host, data, 0, 0);
    serializable(data, {SavedKey::boolean<NodeGroup>(
                           "isMenuItem", [](const NodeGroup& n) { return n.isMenuItem; },
                           [](NodeGroup& n, bool v) { n.isMenuItem = v; })});
    QLOG("new nodegroup:", name ? *name : std::string("null"));
}

// Function-local static, so the registry is built on first use. An id can still be listed after
// its bundle has died, so callers have to lock the entry and check the result.
util::OrderedMap<std::string, std::weak_ptr<NodeGroup>>& NodeGroup::all()
{
    static util::OrderedMap<std::string, std::weak_ptr<NodeGroup>> groups;
    return groups;
}

void NodeGroup::initGroup()
{
    initWorkbench();
    updateGlobalMap();
}

void NodeGroup::initWorkbench()
{
    workbench = ui::Workbench::byGroupId(entityClass, get_id());
    workbench->groupId = get_id();
    workbench->setName(workbench->name() + "-" + (name ? *name : std::string("null")));
    workbench->label = name ? *name : std::string();
    QLOG("init workbench - groupId:", workbench->groupId, " name:", workbench->name());
    // The panel that hosts the canvas comes with the editor; the display area it sets is kept here.
    ui::Workbench::widthDisplay = app::Builder::WIDTH - 32;
    ui::Workbench::heightDisplay = app::Builder::HEIGHT - 32 - 20;
}

void NodeGroup::updateGlobalMap()
{
    // shared_from_this needs the bundle to be owned by a shared_ptr already, so this cannot run
    // from a constructor.
    all().set(get_id(), std::static_pointer_cast<NodeGroup>(shared_from_this()));
}

// Works both ways: a set flag stores a fresh snapshot of the bundle, a cleared one removes its
// entry. Either path also sends a request to the server when the user may save. A bundle without a
// class counts as not belonging to the interface layer.
void NodeGroup::updateLibrary()
{
    if (isMenuItem)
        NodeGroupLibrary::insert(*this, entityClass && entityClass->uiGlobalLayer);
    else
        NodeGroupLibrary::remove(get_id());
}

// The name is shown in up to three places; the canvas and the label may not exist yet, so each is
// updated only when present.
void NodeGroup::updateName(const std::string& value)
{
    name = value;
    if (workbench) workbench->label = value;
    if (_label) _label->set_text(value);
}

void NodeGroup::redrawLinks()
{
    for (const auto& p : inputs) p->updateLinks();
    for (const auto& p : outputs) p->updateLinks();
}

std::string NodeGroup::addInput(NodeGroupInput& node)
{
    if (inputCount >= MAX_PORTS) {
        QLOG("WARNING: bundle ", toString(), " has ", MAX_PORTS, " inputs already; no input added");
        return std::string();
    }
    // buildPorts takes the wanted totals, not an increment. With two inputs this asks for three,
    // and the new port, index 2, is read from the back.
    buildPorts(inputCount + 1, outputCount);
    Port* port = inputs.back().get();
    // This binding is what evaluate follows to find the node behind a port. The node's own portId
    // is not written here: construct and moveToNodeGroup store the returned id themselves.
    port->set_nodeGroupInput(std::static_pointer_cast<NodeGroupInput>(node.shared_from_this()));
    if (_renderable) {
        makeRenderable(true);
        redrawLinks();
    }
    return port->get_id();
}

Port* NodeGroup::addOutput()
{
    if (outputCount >= MAX_PORTS) {
        QLOG("WARNING: bundle ", toString(), " has ", MAX_PORTS, " outputs already; no output added");
        return nullptr;
    }
    buildPorts(inputCount, outputCount + 1);
    if (_renderable) {
        makeRenderable(true);
        redrawLinks();
    }
    return outputs.back().get();
}

void NodeGroup::mergeInput(NodeGroupInput& node)
{
    for (const auto& p : inputs)
        if (node.portId && p->get_id() == *node.portId) return;
    addInput(node);
    if (_renderable) makeRenderable(true);
}

// Matching by id puts the node back on the port it already stood for. A node without a portId
// matches nothing, so it gets a new port.
void NodeGroup::mergeOutput(NodeGroupOutput& node)
{
    auto self = std::static_pointer_cast<NodeGroupOutput>(node.shared_from_this());
    for (const auto& p : outputs) {
        if (node.portId && p->get_id() == *node.portId) {
            p->set_nodeGroupOutput(self);
            return;
        }
    }
    Port* port = addOutput();
    // At MAX_PORTS addOutput returns null and the node stays without a port.
    if (!port) return;
    port->set_nodeGroupOutput(self);
    // addOutput drew the port before it was bound, so the bundle is drawn once more now that the
    // port knows its node.
    if (_renderable) makeRenderable(true);
}

// Gives each port the index of its present position. After the middle one of three ports is
// erased, the port that had index 2 sits at position 1 and is given index 1.
void NodeGroup::renumber(std::vector<PortPtr>& ports)
{
    for (size_t i = 0; i < ports.size(); ++i) {
        std::string id = ports[i]->updateId(get_id(), static_cast<int>(i));
        QLOG("updated id:", id, " for port:", ports[i]->toString());
    }
}

namespace {
// Returns the port's position, or -1 when the node has no portId or no port carries it. A
// template, because it serves both the input and the output node type through their portId.
template <typename N> int findPort(const std::vector<PortPtr>& ports, const N& node)
{
    for (size_t i = 0; i < ports.size(); ++i)
        if (node.portId && ports[i]->get_id() == *node.portId) return static_cast<int>(i);
    return -1;
}
} // namespace

void NodeGroup::removeInput(NodeGroupInput& node)
{
    QLOG("REMOVE INPUT ->", node.toString());
    int k = findPort(inputs, node);
    if (k < 0) {
        QLOG("Warning: unable to locate port to remove - maybe already cleaned up?");
        return;
    }
    // This copy keeps the port alive after the erase below takes it out of the vector.
    PortPtr port = inputs[static_cast<size_t>(k)];
    QLOG("remove port:", port->toString(), " old text:", port->label ? port->label->get_text() : std::string());
    // The sprite and the label are detached only when they really hang on this bundle's sprite;
    // either may have no parent or another one.
    if (sprite && port->sprite.parent() && port->sprite.parent() == sprite.get()) sprite->removeChild(port->sprite);
    if (sprite && port->label && port->label->parent() == sprite.get()) sprite->removeChild(port->label);
    port->cleanup();
    inputs.erase(inputs.begin() + k);
    // The removed port is held until the bundle's own cleanup, so the object outlives its removal
    // from the list.
    _removedPorts.push_back(port);
    renumber(inputs);
    // The totals come from the vectors, which have already shrunk, and not from inputCount, which
    // is not adjusted here.
    buildPorts(static_cast<int>(inputs.size()), static_cast<int>(outputs.size()));
    if (_renderable) {
        makeRenderable(true);
        redrawLinks();
    }
}

// Follows the same steps as removeInput, and also breaks the pointer that the output node holds to
// its port.
void NodeGroup::removeOutput(NodeGroupOutput& node)
{
    QLOG("REMOVE OUTPUT ->", node.toString());
    int k = findPort(outputs, node);
    if (k < 0) {
        QLOG("Warning: unable to locate port to remove - maybe already cleaned up?");
        return;
    }
    PortPtr port = outputs[static_cast<size_t>(k)];
    QLOG("remove port:", port->toString(), " old text:", port->label ? port->label->get_text() : std::string());
    if (sprite && port->sprite.parent() && port->sprite.parent() == sprite.get()) sprite->removeChild(port->sprite);
    if (sprite && port->label && port->label->parent() == sprite.get()) sprite->removeChild(port->label);
    port->cleanup();
    // Cleared only if it still points to this port; a node already bound to another port keeps
    // that binding.
    if (node.get_outputPort() == port.get()) node.set_outputPort(nullptr);
    outputs.erase(outputs.begin() + k);
    LinkList::changed();
    _removedPorts.push_back(port);
    renumber(outputs);
    buildPorts(static_cast<int>(inputs.size()), static_cast<int>(outputs.size()));
    if (_renderable) {
        makeRenderable(true);
        redrawLinks();
    }
}

void NodeGroup::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    std::shared_ptr<NodeGroupInput> in;
    // An index outside the list leaves `in` empty, as does a port with no input node bound, so
    // both end in the logged return below.
    if (inputIndex >= 0 && inputIndex < static_cast<int>(inputs.size()))
        in = inputs[static_cast<size_t>(inputIndex)]->get_nodeGroupInput();
    if (!in) {
        QLOG("Error! unable to locate NodeGroupInput:", get_id(), "i", inputIndex);
        return;
    }
    // The signal continues inside the bundle: one arriving at input 2 goes to the node bound to
    // inputs[2], which ignores the index and sends the value out of its output 0.
    in->evaluate(entity, value, inputIndex);
}

void NodeGroup::zoomIn()
{
    ui::Workbench::push(workbench);
}

void NodeGroup::zoomOut()
{
    // Pops only when this bundle's own canvas is in focus; otherwise the call would close some
    // other canvas.
    if (workbench && ui::Workbench::get_inFocus() == workbench.get()) ui::Workbench::pop();
}

bool NodeGroup::isSelfOrAncestor(const Node* node) const
{
    if (node == this) return true;
    // Walk up this bundle's own chain of groups; a stored graph may hold a cycle, so stop at a repeat.
    std::set<std::string> seen;
    std::optional<std::string> group = get_group();
    // Example of a cycle: A lies in B and B in A. Starting from A the walk visits B, then A, then
    // meets B again, where insert fails and the loop ends.
    while (!emptyGroupId(group) && seen.insert(*group).second) {
        // The id is compared before the registry lookup, so a direct parent is recognised even
        // when it is not registered. The type check keeps an ordinary node from passing as a
        // bundle.
        if (node->get_id() == *group && dynamic_cast<const NodeGroup*>(node)) return true;
        auto parent = all().get(*group);
        auto bundle = parent ? parent->lock() : nullptr;
        if (!bundle) break;
        group = bundle->get_group();
    }
    return false;
}

void NodeGroup::addNode(Node* node)
{
    if (!node) return;
    QLOG("Add node to group:", node->toString());
    // Holds the bundle alive while nodes change parent and group. lock gives null rather than
    // throwing if no shared_ptr owns it.
    auto keep = weak_from_this().lock();
    for (Node* n : node->allConnections()) {
        // Only the offending node is skipped; the rest of the connected set still moves. Letting
        // it in would make the bundle a member of itself, directly or through its parents.
        if (isSelfOrAncestor(n)) {
            QLOG("ERROR: refusing to put bundle ", n->toString(), " inside itself (", toString(), "); left in place");
            continue;
        }
        if (auto* parent = n->sprite.parent()) parent->removeChild(n->sprite.ptr());
        if (workbench) {
            // Both port sides are walked, so a link between two moved nodes reaches addLink twice
            // with the same linkId.
            for (const auto& p : n->outputs)
                for (const auto& l : p->links) workbench->addLink(l.get(), l->linkId);
            for (const auto& p : n->inputs)
                for (const auto& l : p->links) workbench->addLink(l.get(), l->linkId);
            workbench->addNode(n);
        }
        // A sprite not made yet starts opaque.
        if (n->sprite.made()) n->sprite->setAlpha(1.0);
        // This is the step that makes the node a member: collect and cleanup find members by
        // comparing this id. It happens even when there is no canvas.
        n->set_group(get_id());
    }
}

void NodeGroup::addNodes(const std::vector<Node*>& nodes)
{
    QLOG("add ", nodes.size(), " nodes to group:", name ? *name : std::string("null"));
    std::vector<LinkPtr> outbound;
    // Links leaving the selection must be cut first, because addNode pulls in everything connected
    // and would drag in nodes that were not chosen. The shared pointers keep each link alive while
    // its cleanup detaches it.
    for (Link* l : findOutboundLinks(nodes)) outbound.push_back(l->shared_from_this());
    for (const auto& l : outbound) l->cleanup();
    for (Node* n : nodes) addNode(n);
}

std::string NodeGroup::set_id(const std::optional<std::string>& value)
{
    std::string id = Node::set_id(value);
    // The canvas takes the id that the base class returned, not the argument, which may be null.
    // The registry is not touched here; updateGlobalMap does that.
    if (workbench) workbench->groupId = id;
    return id;
}

// Example: the class order is x, B, y, z, where y lies in bundle B and the others in this one. x
// is written, B opens a frame that writes y and then closes, writing B, and z follows: x, y, B, z.
void NodeGroup::collect(Value& nodes, Value& links) const
{
    if (!entityClass || !entityClass->behaviorComponent) return;
    // The class's node set in its order; members of a nested bundle come before the nested bundle's own record.
    // An explicit stack, and each bundle visited once, so deep nesting or a stored cycle of groups is safe.
    std::vector<Node*> order;
    for (const auto& [key, node] : entityClass->behaviorComponent->nodes) order.push_back(key);
    struct Frame {
        const NodeGroup* bundle;
        size_t next = 0;
    };
    auto emit = [&](const Node* n) {
        nodes.push_back(n->data());
        // Links are taken from the output side only, so a link is not written a second time from
        // its input end. Links missing an end are left out.
        for (const auto& p : n->outputs)
            for (const auto& l : p->links)
                if (l->isComplete()) links.push_back(l->data());
    };
    // Starting with this bundle in the set stops a cycle from entering it again as its own member.
    std::set<const Node*> visited{this};
    std::vector<Frame> stack{{this}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= order.size()) {
            const NodeGroup* done = f.bundle;
            stack.pop_back();
            // An empty stack means the finished frame was the starting bundle. Its record is not
            // written here, since toJSON and jsonFor add it themselves.
            if (!stack.empty()) emit(done);
            continue;
        }
        // The index is advanced before any push: push_back may move the frames, after which f must
        // not be used.
        Node* n = order[f.next++];
        if (n->get_group() != std::optional<std::string>(f.bundle->get_id())) continue;
        if (!visited.insert(n).second) continue;
        if (auto* nested = dynamic_cast<const NodeGroup*>(n)) {
            stack.push_back({nested});
            continue;
        }
        emit(n);
    }
}

std::string NodeGroup::toJSON() const
{
    Value nodes = Value::array();
    // The bundle's own record goes first, ahead of its members. Its outer links are left out, as
    // collect writes only the links of members.
    nodes.push_back(data());
    Value links = Value::array();
    collect(nodes, links);
    Value behavior = Value::object();
    behavior["nodes"] = std::move(nodes);
    behavior["v"] = model::BehaviorComponent::BEHAVIOR_VERSION;
    behavior["links"] = std::move(links);
    Value doc = Value::object();
    doc["behavior"] = std::move(behavior);
    std::string text = Json::stringify(doc);
    QLOG("node group contents JSON:\n", text);
    return text;
}

void NodeGroup::cleanup()
{
    // The registry holds only a weak pointer, so this reference keeps the object alive until the
    // last line even if cleanup drops the other owners.
    auto keep = weak_from_this().lock();
    if (isCleanedUp()) {
        Node::cleanup();
        return;
    }
    // Copied up front because the registry entry is removed by this id after Node::cleanup has
    // run.
    const std::string id = get_id();
    if (!_membersEnded && entityClass && entityClass->behaviorComponent) {
        // Every member, nested bundles' members first, found with an explicit stack (each bundle once): the
        // order the bundles' own cleanups would take, without recursion.
        std::vector<NodePtr> all;
        // Owning copies, so the scan and the later cleanups do not depend on the class's node map,
        // which may change as nodes end.
        for (const auto& [key, node] : entityClass->behaviorComponent->nodes) all.push_back(node);
        std::vector<std::pair<NodePtr, std::string>> endOrder;
        struct Frame {
            std::string bundleId;
            size_t next = 0;
            NodePtr bundle;
        };
        std::set<const Node*> visited{this};
        std::vector<Frame> stack{{id, 0, nullptr}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next >= all.size()) {
                Frame done = f;
                stack.pop_back();
                // Only the starting frame has a null bundle, so whenever this condition holds an
                // outer frame is left on the stack and back() is valid.
                if (done.bundle) endOrder.push_back({done.bundle, stack.back().bundleId});
                continue;
            }
            NodePtr n = all[f.next++];
            if (n->get_group() != std::optional<std::string>(f.bundleId)) continue;
            if (!visited.insert(n.get()).second) continue;
            if (auto nested = std::dynamic_pointer_cast<NodeGroup>(n)) {
                // The nested bundle's members are being listed here, so its own cleanup will skip
                // the scan.
                nested->_membersEnded = true;
                stack.push_back({nested->get_id(), 0, nested});
                continue;
            }
            endOrder.push_back({n, f.bundleId});
        }
        for (const auto& [n, group] : endOrder) {
            // Ending one node may already have ended another further down the list.
            if (n->isCleanedUp()) continue;
            QLOG("DELETE node:", n->get_id(), " from group:", group);
            n->cleanup();
        }
    }
    Node::cleanup();
    // Unregistering waits until the members are gone: a bundle input node looks its bundle up by
    // id during cleanup, to have its port removed.
    all().remove(id);
    if (workbench) workbench->cleanup();
    workbench.reset();
    _removedPorts.clear();
}

std::shared_ptr<NodeGroup> NodeGroup::byId(const std::optional<std::string>& id)
{
    if (!exists(id)) {
        QLOG("WARNING: node group '", id ? *id : std::string("null"), "' does not exist");
        QLOG("available:");
        for (const auto& [key, group] : all()) QLOG("->", key);
        return nullptr;
    }
    // exists has already ruled out a null id, an unknown one and an expired entry, so get cannot
    // return null here.
    return all().get(*id)->lock();
}

bool NodeGroup::exists(const std::optional<std::string>& id)
{
    if (!id) return false;
    auto* entry = all().get(*id);
    return entry && !entry->expired();
}

// A node outside any bundle may have a null group, an empty one or "0"; all three count as none.
bool NodeGroup::emptyGroupId(const std::optional<std::string>& id)
{
    return !id || id->empty() || *id == "0";
}

// Null and "0" match, since both mean no group; otherwise the ids must be equal.
bool NodeGroup::groupsMatch(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (emptyGroupId(a) && emptyGroupId(b)) return true;
    return a == b;
}

// Finds links with one end on a listed node and the other on an unlisted one. Links whose far end
// is not connected are passed over.
std::vector<Link*> NodeGroup::findOutboundLinks(const std::vector<Node*>& nodes)
{
    auto listed = [&](const Node* n) { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); };
    std::vector<Link*> result;
    for (Node* n : nodes) {
        for (const auto& p : n->inputs)
            for (const auto& l : p->links)
                if (l->output && !listed(l->output->node)) result.push_back(l.get());
        for (const auto& p : n->outputs)
            for (const auto& l : p->links)
                if (l->input && !listed(l->input->node)) result.push_back(l.get());
    }
    return result;
}

std::vector<Link*> NodeGroup::findInternalLinks(const std::vector<Node*>& nodes)
{
    auto listed = [&](const Node* n) { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); };
    std::vector<Link*> result;
    auto consider = [&](Link* l) {
        // isComplete has to come first, as both ends are dereferenced straight after.
        if (!l->isComplete() || !listed(l->input->node) || !listed(l->output->node)) return;
        // An internal link is met from its input side and again from its output side, so repeats
        // are filtered out.
        if (std::find(result.begin(), result.end(), l) == result.end()) result.push_back(l);
    };
    for (Node* n : nodes) {
        for (const auto& p : n->inputs)
            for (const auto& l : p->links) consider(l.get());
        for (const auto& p : n->outputs)
            for (const auto& l : p->links) consider(l.get());
    }
    return result;
}

std::string NodeGroup::jsonFor(const std::vector<Node*>& nodes)
{
    Value links = Value::array();
    for (Link* l : findInternalLinks(nodes)) links.push_back(l->data());
    Value records = Value::array();
    for (Node* n : nodes) {
        records.push_back(n->data());
        // A chosen bundle brings its whole content along; collect adds the members and their links
        // after the bundle's own record.
        if (auto* bundle = dynamic_cast<NodeGroup*>(n)) bundle->collect(records, links);
    }
    Value behavior = Value::object();
    behavior["nodes"] = std::move(records);
    behavior["v"] = model::BehaviorComponent::BEHAVIOR_VERSION;
    behavior["links"] = std::move(links);
    Value doc = Value::object();
    // Here the graph sits under "data" and then "behavior", one level deeper than in toJSON.
    doc["data"] = Value::object();
    doc["data"]["behavior"] = std::move(behavior);
    std::string text = Json::stringify(doc);
    QLOG("jsonFor:\n", text);
    return text;
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> NodeGroup::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<NodeGroup>::create(*this, "behavior-bundles-new-bundle");
}

} // namespace logic

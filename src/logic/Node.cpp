#include "logic/Node.h"

#include "app/Builder.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "core/IEntity.h"
#include "logic/Delivery.h"
#include "logic/IBehaviorHost.h"
#include "logic/LineAllocator.h"
#include "logic/Link.h"
#include "logic/LiveMode.h"
#include "logic/NodeGroup.h"
#include "logic/Port.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/Workbench.h"
#include "ui/nodeproperties/PropertyLayout.h"
#include "util/UUID.h"

#include <algorithm>
#include <cmath>

namespace logic {

using platform::runtime::Json;

namespace {
// A stored id or group as text: texts as they are, numbers in their text form (legacy integer ids); null,
// absent and anything else give nothing.
std::optional<std::string> idText(const Json::Value* v)
{
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return Json::toText(*v);
    return std::nullopt;
}

// A stored count: numbers truncated, texts by their leading integer; anything else 0.
int storedCount(const Json::Value* v)
{
    if (!v) return 0;
    if (v->is_number_float()) return platform::runtime::NumberFormat::toInt(v->get<double>());
    if (v->is_number() || v->is_string() || v->is_boolean()) return Json::toInt(*v);
    return 0;
}

// Kept out of evaluateOutputs, which every signal passes through: its text work would weigh on every call.
[[gnu::cold, gnu::noinline]] void logNoOutput(const Node& node, int outputIndex)
{
    QLOG("ERROR: no output for index:", outputIndex, " in node:", node.toString());
    QLOG("available output ports:");
    for (const auto& p : node.outputs) QLOG("    ->", p->toString());
}
} // namespace

Node::~Node() = default;

void Node::construct(IBehaviorHost& host, const Value* data)
{
    initNode(host, data);
}

void Node::initNode(IBehaviorHost& host, const Value* data, int inCount, int outCount, const Value* portDescription)
{
    // 1. View defaults.
    xOffset = 16;
    yOffset = 16;
    FULL_WIDTH = 120;
    drawWidth = FULL_WIDTH;
    _renderable = false;
    _selected = false;
    moved = false;
    // 2. A fresh id. A stored record gives its own in step 6 (a fresh one only when it has none), so none is
    // drawn here only to be replaced: every id drawn is remembered for the rest of the run.
    const bool stored = data && data->is_object();
    if (!stored) set_id(util::UUID::uuid());
    // 3.
    serialize.clear();
    _active = false;
    isTrigger = false;
    _group = std::string();
    // 4. Unset lists stay empty vectors.
    // 5.
    entityClass = &host;
    sprite = ViewSprite(!app::Builder::playOnly);
    inputs.clear();
    outputs.clear();
    LinkList::changed();
    // 6.
    if (stored) {
        const Value* v = Json::find(*data, "inputCount");
        inCount = storedCount(v);
        outCount = storedCount(Json::find(*data, "outputCount"));
        auto nameText = idText(Json::find(*data, "name"));
        name = nameText;
        sprite.setX(platform::runtime::NumberFormat::toInt(Json::readDouble(*data, "x")));
        sprite.setY(platform::runtime::NumberFormat::toInt(Json::readDouble(*data, "y")));
        set_id(idText(Json::find(*data, "id")));
        auto group = idText(Json::find(*data, "group"));
        set_group(group ? *group : std::string());
    } else {
        auto* wb = ui::Workbench::get_inFocus();
        _group = wb ? wb->groupId : std::string();
    }
    // 7. Port colours from the theme.
    _portColorThrough = ::components::Style::PORT_THROUGH;
    _portColorIn = ::components::Style::PORT_TERMINAL;
    _portColorOut = ::components::Style::PORT_THROUGH;
    _portBorder = ::components::Style::PORT_BORDER;
    // 8.
    buildPorts(inCount, outCount, stored ? data : nullptr, portDescription);
    init();
    // 9. The error display of the view comes with makeRenderable in the editor.
    // 10.
    runWhenPaused = false;
}

int Node::clampCount(int count, const char* side) const
{
    if (count < 0) return 0;
    if (count > MAX_PORTS) {
        QLOG("WARNING: ", count, " ", side, " ports asked for ", toString(), "; clamped to ", MAX_PORTS);
        return MAX_PORTS;
    }
    return count;
}

void Node::buildPorts(int inCount, int outCount, const Value* data, const Value* portDescription)
{
    inputCount = clampCount(inCount, "input");
    outputCount = clampCount(outCount, "output");
    const Value* storedInputs = data ? Json::find(*data, "inputs") : nullptr;
    const Value* storedOutputs = data ? Json::find(*data, "outputs") : nullptr;
    const Value* descIn = portDescription ? Json::find(*portDescription, "input") : nullptr;
    const Value* descOut = portDescription ? Json::find(*portDescription, "output") : nullptr;
    auto storedId = [](const Value* list, int i) -> std::optional<std::string> {
        if (!list || !list->is_array() || i >= static_cast<int>(list->size())) return std::nullopt;
        return idText(Json::find((*list)[static_cast<size_t>(i)], "id"));
    };
    auto described = [](const Value* list, int i) {
        return list && list->is_array() && i < static_cast<int>(list->size()) &&
               !(*list)[static_cast<size_t>(i)].is_null();
    };
    inputs.reserve(static_cast<size_t>(inputCount));
    outputs.reserve(static_cast<size_t>(outputCount));
    for (int i = 0; i < inputCount; ++i) {
        if (i < static_cast<int>(inputs.size()) && inputs[static_cast<size_t>(i)]) continue;
        bool through = i < static_cast<int>(passIndices.size()) && passIndices[static_cast<size_t>(i)];
        auto port = std::allocate_shared<Port>(LineAllocator<Port>{}, this, Port::INPUT, i,
                                               through ? _portColorThrough : _portColorIn, _portBorder);
        if (i < static_cast<int>(inputNames.size())) port->name = inputNames[static_cast<size_t>(i)];
        if (described(descIn, i)) port->selfLinkable = true;
        if (auto id = storedId(storedInputs, i)) port->set_id(*id);
        port->passThrough = through;
        inputs.push_back(std::move(port));
    }
    for (int i = 0; i < outputCount; ++i) {
        if (i < static_cast<int>(outputs.size()) && outputs[static_cast<size_t>(i)]) continue;
        auto port =
            std::allocate_shared<Port>(LineAllocator<Port>{}, this, Port::OUTPUT, i, _portColorOut, _portBorder);
        if (i < static_cast<int>(outputNames.size())) port->name = outputNames[static_cast<size_t>(i)];
        if (described(descOut, i)) port->selfLinkable = true;
        if (auto id = storedId(storedOutputs, i)) port->set_id(*id);
        outputs.push_back(std::move(port));
        LinkList::changed();
    }
    placePorts();
}

void Node::placePorts()
{
    bodyHeight = std::max(inputCount, outputCount) * SEGMENT_H + 2 * SEGMENT_H;
    if (bodyHeight < MIN_HEIGHT) bodyHeight = MIN_HEIGHT;
    const int portSize = ::components::Style::PORT_SIZE;
    auto gap = [&](int count) {
        return platform::runtime::NumberFormat::toInt(static_cast<double>(bodyHeight - 2 * portSize * count) /
                                                      static_cast<double>(count + 1)) -
               2;
    };
    auto place = [&](std::vector<PortPtr>& ports, int g) {
        for (size_t i = 0; i < ports.size(); ++i) {
            double y = HEADER_H +
                       platform::runtime::NumberFormat::toInt(
                           static_cast<double>((static_cast<int>(i) + 1) * g + yOffset * static_cast<int>(i))) -
                       2;
            ports[i]->sprite.setY(y);
        }
    };
    place(inputs, gap(static_cast<int>(inputs.size())));
    place(outputs, gap(static_cast<int>(outputs.size())));
}

std::string Node::set_id(const std::optional<std::string>& value)
{
    if (!value || value->empty() || *value == "0")
        _id = util::UUID::uuid();
    else
        _id = *value;
    return _id;
}

void Node::walkOutputs(const EntityPtr& entity, int value, int outputIndex)
{
    // Output 0 while nothing changed since its route was taken and nothing is lit: several links are walked
    // from the route's port at once (a trigger feeding two nodes is common), and none reach no one: only a flow
    // at the nesting limit still enters the walk, which cuts it.
    if (outputIndex == 0 && _routeAt == LinkList::changes() && !app::Builder::live) {
        if (_routeCount > 1) {
            deliver(*_routePort, entity, value, this);
            return;
        }
        if (_routeCount == 0 && Delivery::depth() < Delivery::MAX_DEPTH) return;
    }
    sendOnPort(entity, value, outputIndex);
}

void Node::sendOnPort(const EntityPtr& entity, int value, int outputIndex)
{
    // Output 0 while nothing changed since its route was taken and nothing is lit: the route alone.
    if (outputIndex == 0 && _routeAt == LinkList::changes() && !app::Builder::live) {
        // One call level per hop either way, so the nesting limit is reached long before the stack's end. An
        // output without links reaches no one: only a flow at that limit still enters the walk, which cuts it.
        if (_routeCount == 1)
            sendOnRoute(entity, value);
        else if (_routeCount != 0 || Delivery::depth() >= Delivery::MAX_DEPTH)
            deliver(*_routePort, entity, value, this);
        return;
    }
    if (outputIndex < 0 || outputIndex >= static_cast<int>(outputs.size())) {
        logNoOutput(*this, outputIndex);
        return;
    }
    Port* port = outputs[static_cast<size_t>(outputIndex)].get();
    if (app::Builder::live && isOnStage()) {
        _selected = true;
        lightSignal(*port, value);
    }
    if (outputIndex == 0 && !app::Builder::live) takeRoute();
    if (outputIndex == 0 && _routeCount == 1 && !app::Builder::live)
        sendOnRoute(entity, value);
    else
        deliver(*port, entity, value, this);
}

void Node::takeRoute() const
{
    Port* port = outputs[0].get();
    const Port::Target* targets = port->targets();
    _routePort = port;
    _routeCount = static_cast<uint32_t>(port->links.size());
    _routeNode = _routeCount ? targets[0].node : nullptr;
    _routeIndex = _routeCount ? targets[0].index : 0;
    _routeAt = LinkList::changes();
}

bool Node::sendOnRoute(const EntityPtr& entity, int value)
{
    // The route's port stays alive while the flow runs, even when this node is cleaned up by it.
    Delivery::Scope scope(this);
    if (!scope.ok()) return false;
    const uint64_t at = _routeAt;
    const Port& port = *_routePort;
    if (_routeNode) _routeNode->evaluate(entity, value, _routeIndex);
    if (Delivery::abandoned()) return false;
    // A flow that added links goes on by the links themselves, by index against their current size.
    if (LinkList::changes() != at) {
        for (size_t i = 1; i < port.links.size(); ++i) {
            const Link& link = *port.links[i];
            if (!link.targetNode) continue;
            link.targetNode->evaluate(entity, value, link.targetIndex);
            if (Delivery::abandoned()) return false;
        }
    }
    return true;
}

bool Node::deliver(const Port& port, const EntityPtr& entity, int value, const Node* sender)
{
    Delivery::Scope scope(sender);
    if (!scope.ok()) return false;
    // While no link anywhere changes, the port's copy of where its links lead stands in for the links.
    const uint64_t at = LinkList::changes();
    const Port::Target* targets = port.targets();
    const size_t count = port.links.size();
    size_t i = 0;
    while (i < count) {
        const Port::Target target = targets[i++];
        if (!target.node) continue;
        target.node->evaluate(entity, value, target.index);
        if (Delivery::abandoned()) return false;
        if (LinkList::changes() != at) break;
    }
    // A flow that added or ended links (or moved one) goes on by the links themselves, by index against their
    // current size.
    if (LinkList::changes() != at) {
        for (; i < port.links.size(); ++i) {
            const Link& link = *port.links[i];
            if (!link.targetNode) continue;
            link.targetNode->evaluate(entity, value, link.targetIndex);
            if (Delivery::abandoned()) return false;
        }
    }
    return true;
}

void Node::trigger(const EntityPtr& entity, double time)
{
    QLOG("not a trigger.");
}

Port* Node::inputById(const std::string& id) const
{
    for (const auto& p : inputs)
        if (p->get_id() == id) return p.get();
    QLOG("WARN: input not found for id:", id, " on node ", toString());
    return nullptr;
}

Port* Node::outputById(const std::string& id) const
{
    for (const auto& p : outputs)
        if (p->get_id() == id) return p.get();
    QLOG("WARN: output not found for id:", id);
    return nullptr;
}

std::vector<Node*> Node::allConnections(std::vector<Node*> list) const
{
    // Depth first with an explicit stack: each entry is a node and how far its ports have been walked, so a long
    // chain never deepens the call stack.
    struct Frame {
        const Node* node;
        size_t port = 0;
        size_t link = 0;
        bool inputsPhase = false;
    };
    auto listed = [&](const Node* n) { return std::find(list.begin(), list.end(), n) != list.end(); };
    if (!listed(this)) list.push_back(const_cast<Node*>(this));
    std::vector<Frame> stack{{this}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& ports = f.inputsPhase ? f.node->inputs : f.node->outputs;
        if (f.port >= ports.size()) {
            if (!f.inputsPhase) {
                f.inputsPhase = true;
                f.port = 0;
                f.link = 0;
                continue;
            }
            stack.pop_back();
            continue;
        }
        const auto& links = ports[f.port]->links;
        if (f.link >= links.size()) {
            ++f.port;
            f.link = 0;
            continue;
        }
        const Link& link = *links[f.link++];
        Port* other = f.inputsPhase ? link.output : link.input;
        if (!other) continue;
        Node* next = other->node;
        if (listed(next)) continue;
        list.push_back(next);
        stack.push_back({next});
    }
    return list;
}

void Node::serializable(const Value* data, std::vector<SavedKey> keys)
{
    serialize.reserve(serialize.size() + keys.size());
    _savedKeys.reserve(_savedKeys.size() + keys.size());
    for (auto& key : keys) {
        serialize.push_back(key.key);
        if (data && data->is_object()) restoreKey(key, *data);
        _savedKeys.push_back(std::move(key));
    }
}

void Node::restoreKey(const SavedKey& key, const Value& data)
{
    const Value* stored = Json::find(data, key.key);
    static const Value NULL_VALUE = nullptr;
    auto failure = key.write(*this, stored ? *stored : NULL_VALUE);
    if (!failure) return;
    QLOG(toString(), " unable to deserialize property:", key.key, " from data object:", Json::stringify(data));
    QLOG("... error info:", *failure);
}

Node::Value Node::data(Value obj) const
{
    SavedRecord record;
    record.values(obj);
    writeData(record);
    return record.toValue();
}

Node::Value Node::savedValue(std::string_view key) const
{
    for (const auto& k : _savedKeys)
        if (k.key == key) return k.read(*this);
    return nullptr;
}

void Node::writeData(SavedRecord& record) const
{
    record.integer("inputCount", inputCount);
    record.integer("outputCount", outputCount);
    record.text("name", name);
    record.text("behaviorType", behaviorType);
    record.number("x", sprite ? sprite.x() : 0.0);
    record.number("y", sprite ? sprite.y() : 0.0);
    record.text("group", _group);
    record.text("id", _id);
    for (const auto& key : _savedKeys) record.value(key.key, key.read(*this));
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Node::getPropertyUI()
{
    return ui::nodeproperties::PropertyLayout::create(nullptr);
}

void Node::registerForReset()
{
    resetOnToggleMode.set(this, shared_from_this());
}

void Node::cleanup()
{
    // 1. Clears state only: a reset inside cleanup installs nothing.
    reset(false);
    // 2.
    if (_cleanedUp) {
        QLOG("refusing to clean twice - skip.");
        return;
    }
    _cleanedUp = true;
    // Whoever called may have held this node only through the graph: keep it until the call (or flow) returns.
    NodePtr self = weak_from_this().lock();
    Delivery::retire(self);
    // 3.
    for (const auto& p : inputs) p->cleanup();
    for (const auto& p : outputs) p->cleanup();
    // 4. The view's listeners and icon loader go with it.
    releaseView();
    if (auto* parent = sprite.parent()) parent->removeChild(sprite.ptr());
    // 5.
    if (isTrigger && entityClass) {
        QLOG("clean up triggers list");
        auto& list = entityClass->triggers;
        auto at = std::find_if(list.begin(), list.end(), [&](const NodePtr& n) { return n.get() == this; });
        if (at != list.end()) {
            Delivery::retire(*at);
            list.erase(at);
        }
    }
    if (entityClass) {
        auto& list = entityClass->mailboxes;
        auto at = std::find_if(list.begin(), list.end(), [&](const NodePtr& n) { return n.get() == this; });
        if (at != list.end()) {
            Delivery::retire(*at);
            list.erase(at);
        }
    }
    // 6. Off its canvas.
    if (entityClass) {
        const std::string group = _group ? *_group : std::string();
        auto wb = ui::Workbench::existing(entityClass, NodeGroup::emptyGroupId(_group) ? std::string() : group);
        if (wb) wb->removeNode(this);
    }
    // 7.
    if (entityClass && entityClass->behaviorComponent) entityClass->behaviorComponent->removeNode(this);
    // A deleted node keeps no registration.
    if (auto* kept = resetOnToggleMode.get(this)) {
        Delivery::retire(*kept);
        resetOnToggleMode.remove(this);
    }
    LiveMode::forgetNode(this);
    // 8. The ports stay with the node object until it goes, so a flow still walking them is safe.
    for (auto& p : inputs) _retiredPorts.push_back(std::move(p));
    for (auto& p : outputs) _retiredPorts.push_back(std::move(p));
    inputs.clear();
    outputs.clear();
    LinkList::changed();
    Delivery::retire(sprite.release());
    serialize.clear();
    _savedKeys.clear();
}

void Node::resetAll(bool flag)
{
    // A reset may register or drop nodes: walk a copy.
    std::vector<NodePtr> nodes;
    nodes.reserve(resetOnToggleMode.size());
    for (const auto& [key, node] : resetOnToggleMode) nodes.push_back(node);
    for (const auto& n : nodes) n->reset(flag);
    ui::Workbench::closeProps();
}

void Node::resetAllForEntity(core::IEntity& entity)
{
    const core::IEntityClass* cls = entity.get_entityClass();
    std::vector<NodePtr> nodes;
    for (const auto& [key, node] : resetOnToggleMode)
        if (node->entityClass && static_cast<const core::IEntityClass*>(node->entityClass) == cls)
            nodes.push_back(node);
    for (const auto& n : nodes) n->resetEntity(entity);
}

void Node::cleanupAll()
{
    resetOnToggleMode = {};
}

std::string Node::toString() const
{
    return "[Node:" + (name ? *name : std::string("null")) + "] (" + _id +
           ") eclass:" + (entityClass ? entityClass->get_name() : std::string("null"));
}

} // namespace logic

#include "logic/BehaviorReader.h"

#include "app/Builder.h"
#include "components/SimpleSprite.h"
#include "logic/IBehaviorHost.h"
#include "logic/Link.h"
#include "logic/NodeGroup.h"
#include "logic/NodeGroupInput.h"
#include "logic/NodeGroupLibrary.h"
#include "logic/NodeGroupOutput.h"
#include "logic/NodeRegistry.h"
#include "logic/Port.h"
#include "logic/PortTable.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Log.h"
#include "ui/Workbench.h"
#include "util/UUID.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

namespace logic {

using platform::runtime::Json;

namespace {
const Json::Value EMPTY_LIST = Json::Value::array();

// An id as stored: texts as they are, numbers (legacy) in their text form; anything else none.
std::optional<std::string> storedText(const Json::Value* v)
{
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number() || v->is_boolean()) return Json::toText(*v);
    return std::nullopt;
}

// "nodes" or "links" of the graph: a missing or non-array value reads as empty (logged when present).
const Json::Value& listOf(const Json::Value& graph, const char* key)
{
    const Json::Value* v = Json::find(graph, key);
    if (v && v->is_array()) return *v;
    if (v && !v->is_null()) QLOG("ERROR: behavior \"", key, "\" is no list; read as empty");
    return EMPTY_LIST;
}

// The stored port count as the cache reads it: numbers truncated, texts by their leading integer.
int recordCount(const Json::Value& record, const char* key)
{
    const Json::Value* v = Json::find(record, key);
    if (!v || v->is_object() || v->is_array()) return 0;
    return Json::toInt(*v);
}

// A bundle whose chain of groups leads back to itself cannot be shown or saved as a tree.
bool groupsCycle(const NodeGroup& bundle)
{
    std::set<std::string> seen{bundle.get_id()};
    std::optional<std::string> group = bundle.get_group();
    while (!NodeGroup::emptyGroupId(group)) {
        if (*group == bundle.get_id()) return true;
        if (!seen.insert(*group).second) return false;
        auto entry = NodeGroup::all().get(*group);
        auto parent = entry ? entry->lock() : nullptr;
        if (!parent) return false;
        group = parent->get_group();
    }
    return false;
}
} // namespace

std::string BehaviorReader::normaliseType(std::string type)
{
    if (type == "logic.ui::Label" || type == "logic.ui.Label") type = "logic.hud::Label";
    if (type == "logic.ui::Alert" || type == "logic.ui.Alert") type = "logic.hud::Alert";
    if (type == "logic.ui::Bar" || type == "logic.ui.Bar") type = "logic.hud::Bar";
    for (size_t at = type.find("::"); at != std::string::npos; at = type.find("::", at + 1)) type.replace(at, 2, ".");
    return type;
}

bool BehaviorReader::isRefusedInUiLayer(const std::string& type)
{
    const auto& refused = NodeGroupLibrary::gameLayerOnly();
    return std::find(refused.begin(), refused.end(), type) != refused.end();
}

void BehaviorReader::read(IBehaviorHost& host, const Value& json, bool regenerateIds)
{
    // 1. Component.
    // Held for the whole read, so that a reaction to it that drops the class's component cannot free it.
    std::shared_ptr<model::BehaviorComponent> componentPtr = host.ensureBehaviorComponent();
    model::BehaviorComponent& component = *componentPtr;

    // 2. Working tables.
    PortTable inputCache;
    PortTable outputCache;
    std::unordered_map<std::string, std::string> nodeIdMap;
    std::unordered_map<std::string, std::string> portIdMap;
    // Each node made, with what it is among the kinds the later steps treat apart (found once).
    struct Made {
        NodePtr node;
        NodeGroup* bundle = nullptr;
        NodeGroupInput* input = nullptr;
        NodeGroupOutput* output = nullptr;
    };
    std::vector<Made> created;
    std::vector<NodePtr> renumbered;
    std::vector<std::string> newBundleIds;
    // Nodes whose record lists its ports (and so may name them by ids of their own).
    std::vector<NodePtr> listedPorts;

    // 3. Envelope.
    const Json::Value* graph = nullptr;
    if (const Json::Value* data = Json::find(json, "data")) {
        const Json::Value* behavior = Json::find(*data, "behavior");
        if (behavior && behavior->is_object()) graph = behavior;
    }
    if (!graph) {
        QLOG("Error: bad json in behavior (possibly legacy JSON)");
        const Json::Value* behavior = Json::find(json, "behavior");
        if (behavior && behavior->is_object() && Json::find(*behavior, "nodes")) {
            QLOG("Found legacy JSON, fixing...");
            graph = behavior;
        } else {
            QLOG("incoming JSON unparsable :(");
            return;
        }
    }
    const Json::Value& nodes = listOf(*graph, "nodes");
    const Json::Value& links = listOf(*graph, "links");
    const Json::Value* v = Json::find(*graph, "v");
    created.reserve(nodes.size());
    // The tables every node and link is entered in, grown once rather than step by step.
    component.nodes.reserve(component.nodes.size() + nodes.size());
    component.links.reserve(component.links.size() + links.size());
    Node::resetOnToggleMode.reserve(Node::resetOnToggleMode.size() + nodes.size());
    inputCache.reserve(2 * nodes.size());
    outputCache.reserve(2 * nodes.size());

    // 4. Record id and version.
    if (!regenerateIds) {
        component.id = Json::readInt(json, "id");
        component.version = Json::readInt(json, "version");
    }
    // 5.
    QLOG("Behaviors loading from JSON. version ", component.version, " id:", component.id);
    QLOG("schema version -> ", v ? Json::toText(*v) : std::string("null"));
    // 6. Upgrade.
    if (!v || !v->is_string() || v->get<std::string>() != model::BehaviorComponent::BEHAVIOR_VERSION) {
        QLOG("*** upgrade behaviors to schema v2 ***");
        regenerateIds = true;
    }

    // 7. Nodes.
    static constexpr std::string_view CREATED_PREFIX = "Create new node type:";
    std::string createdLine(CREATED_PREFIX);
    createdLine.reserve(CREATED_PREFIX.size() + 48);
    for (const auto& record : nodes) {
        if (!record.is_object()) {
            QLOG("ERROR: behavior node entry is no object, skipped: ", Json::stringify(record));
            continue;
        }
        const Json::Value* typeValue = Json::find(record, "behaviorType");
        if (!typeValue || !typeValue->is_string()) {
            // Skipped, not a reason to stop: a half-read graph would be written back half by the next save.
            QLOG("ERROR: null behavior type found, node skipped: ", Json::stringify(record));
            continue;
        }
        std::string type = normaliseType(typeValue->get<std::string>());
        if (host.uiGlobalLayer && isRefusedInUiLayer(type)) {
            QLOG("ERROR - cannot add node to UI object:", type);
            continue;
        }
        // One line per node: joined in one text kept for the whole read, without a stream, which would cost more
        // than making many a node.
        createdLine.replace(CREATED_PREFIX.size(), std::string::npos, type);
        platform::runtime::Log::write(__FILE__, __LINE__, createdLine);
        NodePtr node = NodeRegistry::instance().create(type, host, &record);
        if (!node) {
            QLOG("ERROR: unknown behavior type \"", type, "\"; node skipped");
            continue;
        }
        node->behaviorType = type;
        auto storedId = storedText(Json::find(record, "id"));
        node->set_id(storedId);
        Made& made = created.emplace_back();
        made.node = node;
        made.bundle = dynamic_cast<NodeGroup*>(node.get());
        if (!made.bundle) made.input = dynamic_cast<NodeGroupInput*>(node.get());
        if (!made.bundle && !made.input) made.output = dynamic_cast<NodeGroupOutput*>(node.get());
        if (Json::find(record, "inputs") || Json::find(record, "outputs")) listedPorts.push_back(node);

        if (regenerateIds) {
            renumbered.push_back(node);
            std::string oldId = storedId ? *storedId : node->get_id();
            std::string newId = node->set_id(util::UUID::uuid());
            if (made.bundle) newBundleIds.push_back(newId);
            nodeIdMap[oldId] = newId;
            for (auto* ports : {&node->inputs, &node->outputs}) {
                for (size_t i = 0; i < ports->size(); ++i) {
                    Port& port = *(*ports)[i];
                    std::string old = port.get_id();
                    portIdMap[old] = port.updateId(newId, static_cast<int>(i));
                }
            }
        }
        if (made.bundle) made.bundle->initGroup();

        component.addNode(node);
        if (node->isTrigger)
            host.triggers.push_back(node);
        else if (type == MAILBOX_TYPE)
            host.mailboxes.push_back(node);

        // The port cache, visiting only the ports the node built.
        int inCount = std::min(recordCount(record, "inputCount"), static_cast<int>(node->inputs.size()));
        for (int i = 0; i < inCount; ++i) {
            Port* port = node->inputs[static_cast<size_t>(i)].get();
            inputCache.set(port);
        }
        int outCount = std::min(recordCount(record, "outputCount"), static_cast<int>(node->outputs.size()));
        for (int i = 0; i < outCount; ++i) {
            Port* port = node->outputs[static_cast<size_t>(i)].get();
            outputCache.set(port);
        }
    }

    // 8. Order.
    host.sortTriggers();

    // 9. Bundle membership of renewed nodes.
    ui::Workbench* focus = ui::Workbench::get_inFocus();
    if (regenerateIds) {
        for (const auto& node : renumbered) {
            if (!NodeGroup::emptyGroupId(node->get_group())) {
                auto mapped = nodeIdMap.find(*node->get_group());
                node->set_group(mapped == nodeIdMap.end() ? std::nullopt : std::optional<std::string>(mapped->second));
            }
            if (NodeGroup::exists(node->get_group())) {
                auto bundle = NodeGroup::byId(node->get_group());
                if (bundle->isSelfOrAncestor(node.get())) {
                    QLOG("ERROR: bundle ", node->toString(), " cannot be inside itself; put at the top level");
                    node->set_group(std::string());
                } else if (!node->sprite || !bundle->sprite || !node->sprite.parent() ||
                           node->sprite.parent() != bundle->sprite.get()) {
                    bundle->addNode(node.get());
                }
            }
            if (auto bundle = std::dynamic_pointer_cast<NodeGroup>(node)) bundle->isMenuItem = false;
            if (focus && !focus->groupId.empty()) {
                const auto& group = node->get_group();
                if (NodeGroup::emptyGroupId(group) ||
                    std::find(newBundleIds.begin(), newBundleIds.end(), *group) == newBundleIds.end())
                    node->set_group(focus->groupId);
            }
        }
    }
    // A stored graph may still nest bundles in a circle; such a bundle goes to the top level.
    for (const auto& made : created) {
        NodeGroup* bundle = made.bundle;
        if (bundle && groupsCycle(*bundle)) {
            QLOG("ERROR: bundle ", bundle->toString(), " lies inside itself; put at the top level");
            bundle->set_group(std::string());
        }
    }

    // 10. Links.
    auto lookup = [](const PortTable& cache, const std::optional<std::string>& id) -> Port* {
        return id ? cache.get(*id) : nullptr;
    };
    for (const auto& record : links) {
        if (!record.is_object()) {
            QLOG("ERROR: behavior link entry is no object, skipped: ", Json::stringify(record));
            continue;
        }
        auto inId = storedText(Json::find(record, "input_id"));
        auto outId = storedText(Json::find(record, "output_id"));
        auto mapped = [&](const std::optional<std::string>& id) -> std::optional<std::string> {
            if (!id || portIdMap.empty()) return std::nullopt;
            auto found = portIdMap.find(*id);
            return found == portIdMap.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        auto inMapped = mapped(inId);
        auto outMapped = mapped(outId);
        // Each end looked up once by its stored and once by its renewed id.
        Port* inStored = lookup(inputCache, inId);
        Port* inRenewed = lookup(inputCache, inMapped);
        if (!inStored && !inRenewed) {
            QLOG("ERROR: missing cache entry for input id:", inId ? *inId : std::string("null"), " -> ",
                 inMapped ? *inMapped : std::string("null"));
            continue;
        }
        Port* outStored = lookup(outputCache, outId);
        Port* outRenewed = lookup(outputCache, outMapped);
        if (!outStored && !outRenewed) {
            QLOG("ERROR: missing cache entry for output id:", outId ? *outId : std::string("null"), " -> ",
                 outMapped ? *outMapped : std::string("null"));
            continue;
        }
        LinkPtr link = Link::create();
        Port* in = regenerateIds ? inRenewed : inStored;
        Port* out = regenerateIds ? outRenewed : outStored;
        if (in && out && link->canConnect(in, out)) {
            link->output = out;
            link->set_input(in);
            out->links.push_back(link);
            in->links.push_back(link);
            component.addLink(link);
            out->sortLinks();
        } else {
            QLOG("[ERROR] failed to create link, clean up");
            link->cleanup();
        }
    }

    // 11. Placement, the library, and bundle ports.
    for (const auto& made : created) {
        const NodePtr& node = made.node;
        if (node->isCleanedUp()) continue;
        if (!app::Builder::playOnly && node->sprite && !node->sprite->parent()) {
            // On the canvas of its group: the focused one when it shows that group, else the group's own.
            const auto& group = node->get_group();
            if (!focus || NodeGroup::groupsMatch(focus->groupId, group))
                node->addToWorkbench();
            else
                ui::Workbench::byGroupId(&host, NodeGroup::emptyGroupId(group) ? std::string() : *group)
                    ->addNode(node.get());
        }
        // Saved once, after its members and links exist.
        if (made.bundle && made.bundle->isMenuItem) NodeGroupLibrary::insert(*made.bundle, host.uiGlobalLayer);
        bool topLevelFocus = !focus || focus->groupId.empty();
        if (made.input) {
            auto in = std::static_pointer_cast<NodeGroupInput>(node);
            if (!in->get_group() && topLevelFocus) {
                QLOG("WARNING: CANNOT ADD INPUT OUTSIDE OF NODE GROUP");
                in->cleanup();
                continue;
            }
            auto owner = NodeGroup::byId(in->get_group());
            if (!owner) {
                QLOG("ERROR: bundle input ", in->toString(), " names no bundle; left unbound");
                continue;
            }
            if (regenerateIds) {
                if (!in->remapPortId(owner->get_id())) continue;
                owner->mergeInput(*in);
            }
            Port* port = owner->inputById(in->portId ? *in->portId : std::string());
            if (!port) {
                QLOG("WARNING: No port found for input id:", in->portId ? *in->portId : std::string("null"));
            } else {
                port->name = in->get_tag();
                port->set_nodeGroupInput(in);
            }
        } else if (made.output) {
            auto out = std::static_pointer_cast<NodeGroupOutput>(node);
            if (!out->get_group() && topLevelFocus) {
                QLOG("WARNING: CANNOT ADD OUTPUT OUTSIDE OF NODE GROUP");
                out->cleanup();
                continue;
            }
            auto owner = NodeGroup::byId(out->get_group());
            if (!owner) {
                QLOG("ERROR: bundle output ", out->toString(), " names no bundle; left unbound");
                continue;
            }
            if (regenerateIds) {
                if (!out->remapPortId(owner->get_id())) continue;
                owner->mergeOutput(*out);
            }
            Port* port = owner->outputById(out->portId ? *out->portId : std::string());
            if (!port) {
                QLOG("ERROR: unable to find port for output ", out->portId ? *out->portId : std::string("null"));
                continue;
            }
            out->set_outputPort(port);
            port->set_nodeGroupOutput(out);
        }
    }

    // 12. Stored port ids. A graph with kept ids may still give its ports the ids of its port lists; links and
    // bundle ports are joined by now, so the ports take the ids derived from their nodes, which is all a save
    // writes and the next read knows. Renamed here, a bound bundle input or output node follows (updateId).
    if (!regenerateIds) {
        for (const auto& node : listedPorts) {
            if (node->isCleanedUp()) continue;
            for (auto* ports : {&node->inputs, &node->outputs}) {
                for (size_t i = 0; i < ports->size(); ++i) {
                    Port& port = *(*ports)[i];
                    const std::string derived =
                        node->get_id() + (port.flow == Port::INPUT ? "i" : "o") + std::to_string(i);
                    if (port.get_id() != derived) port.updateId(node->get_id(), static_cast<int>(i));
                }
            }
        }
    }
}

} // namespace logic

/*
 * Checks a behaviour graph by really making its nodes through the registry and holding the source
 * against what they turn out to be. Nodes go first, because links are then tested against the
 * ports of the nodes made. Along the way it gathers the node types, sounds and classes the graph
 * uses. Faults are added to the refusals and the pass goes on, except when the document's outer
 * shape is wrong.
 */
#include "packager/GraphCheck.h"

#include "logic/IBehaviorHost.h"
#include "logic/Node.h"
#include "logic/NodeGroupLibrary.h"
#include "logic/NodeRegistry.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <map>

namespace packager {

using Json = platform::runtime::Json;
using platform::runtime::Log;

namespace {

// Hexadecimal digits include neither 'i' nor 'o', which is what lets splitPortId find the side
// letter after a node id.
bool isNodeId(const std::string& id)
{
    return id.size() == 16 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The saved keys the program could not read while it made a node: the node's own log lines, caught.
class DeserializeFaults {
public:
    DeserializeFaults()
    {
        // While this object lives, log lines come here and are not passed on to the previous sink,
        // so keep its scope tight around the call being watched.
        _previous = Log::setSink([this](const std::string& line) {
            const auto at = line.find("unable to deserialize property:");
            if (at != std::string::npos) {
                // The key is the text between the two markers: "unable to deserialize
                // property:speed from data object:" gives "speed". Without the second marker the
                // rest of the line is taken.
                const auto start = at + std::string("unable to deserialize property:").size();
                const auto end = line.find(" from data object:", start);
                _keys.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
            } else if (line.find("... error info:") != std::string::npos && !_keys.empty()) {
                // A reason belongs to the key caught last, so it is stored under that key's index;
                // 15 is the length of the marker text.
                _reasons[_keys.size() - 1] = line.substr(line.find("... error info:") + 15);
            }
        });
    }
    ~DeserializeFaults() { Log::setSink(_previous); }
    // The sink holds this object's address and the destructor puts the old sink back, so a copy
    // would restore it a second time.
    DeserializeFaults(const DeserializeFaults&) = delete;
    DeserializeFaults& operator=(const DeserializeFaults&) = delete;

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < _keys.size(); ++i) {
            auto reason = _reasons.find(i);
            out.push_back("key \"" + _keys[i] + "\" has the wrong type" +
                          (reason == _reasons.end() ? std::string() : " (" + reason->second + ")"));
        }
        return out;
    }

private:
    Log::Sink _previous;
    std::vector<std::string> _keys;
    std::map<size_t, std::string> _reasons;
};

// An absent key, a value that is not text and an empty text all count as not set, so the caller
// moves on to its next choice.
std::optional<std::string> textKey(const Json::Value& node, const char* key)
{
    const Json::Value* v = Json::find(node, key);
    if (!v || !v->is_string() || v->get<std::string>().empty()) return std::nullopt;
    return v->get<std::string>();
}

} // namespace

bool GraphCheck::splitPortId(const std::string& portId, std::string& nodeId, char& side, int& index)
{
    // "00000000000000a1i2" splits into node "00000000000000a1", side 'i' and index 2. At least one
    // digit must follow the letter, and the limit of four keeps stoi within range. The outputs are
    // untouched when the split fails.
    const auto at = portId.find_last_of("io");
    if (at == std::string::npos || at + 1 >= portId.size()) return false;
    const std::string digits = portId.substr(at + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 4)
        return false;
    nodeId = portId.substr(0, at);
    side = portId[at];
    index = std::stoi(digits);
    return true;
}

GraphCheck::Result GraphCheck::check(const Json::Value& document, logic::IBehaviorHost& host, const std::string& file,
                                     Refusals& refusals)
{
    Result result;
    const Json::Value* behavior = Json::find(document, "behavior");
    const Json::Value* nodes = behavior ? Json::find(*behavior, "nodes") : nullptr;
    const Json::Value* links = behavior ? Json::find(*behavior, "links") : nullptr;
    if (!behavior || !behavior->is_object() || !nodes || !nodes->is_array() || !links || !links->is_array()) {
        refusals.add(file, "", "expected {\"behavior\": {\"v\": \"2\", \"nodes\": [...], \"links\": [...]}}");
        return result;
    }
    const Json::Value* version = Json::find(*behavior, "v");
    // The number 2 is refused too, since only the text "2" compares equal. The check still goes on
    // to the nodes.
    if (!version || *version != "2") refusals.add(file, "", "\"v\" must be \"2\"");

    const auto& registry = logic::NodeRegistry::instance();
    const auto& uiRefused = logic::NodeGroupLibrary::gameLayerOnly();
    std::map<std::string, logic::NodePtr> made;
    // Nodes already refused: their links are not reported a second time.
    std::set<std::string> refused;
    for (size_t i = 0; i < nodes->size(); ++i) {
        const auto& object = (*nodes)[i];
        std::string subject = "node " + std::to_string(i + 1);
        if (!object.is_object()) {
            refusals.add(file, subject, "not a JSON object");
            continue;
        }
        const std::string id = Json::readString(object, "id");
        const std::string type = Json::readString(object, "behaviorType");
        subject = "node " + (id.empty() ? std::to_string(i + 1) : id) + " (" + type + ")";
        if (!isNodeId(id)) {
            refusals.add(file, subject, "\"id\" must be 16 lower-case hexadecimal digits");
            continue;
        }
        // The first node with an id stays in `made`, so links naming that id are checked against
        // it.
        if (made.count(id)) {
            refusals.add(file, subject, "a second node with this id");
            continue;
        }
        if (!registry.has(type)) {
            refusals.add(file, subject, "unknown node type \"" + type + "\"");
            refused.insert(id);
            continue;
        }
        if (host.uiGlobalLayer && std::find(uiRefused.begin(), uiRefused.end(), type) != uiRefused.end()) {
            refusals.add(file, subject, "a UI-layer class cannot hold this node type");
            refused.insert(id);
            continue;
        }
        // A bad count is reported but the node is still made, so its other faults show in the same
        // run.
        for (const char* count : {"inputCount", "outputCount"}) {
            const Json::Value* v = Json::find(object, count);
            if (!v || !v->is_number_integer() || v->get<int>() < 0)
                refusals.add(file, subject, std::string("\"") + count + "\" must be a whole number of ports");
        }
        logic::NodePtr node;
        {
            // The inner block ends the catching right after the node is made and its messages are
            // read; later log lines go to the usual sink again. A key of the wrong type does not
            // by itself drop the node.
            DeserializeFaults faults;
            node = registry.create(type, host, &object);
            for (const auto& message : faults.messages()) refusals.add(file, subject, message);
        }
        if (!node) {
            refusals.add(file, subject, "the program could not make this node");
            refused.insert(id);
            continue;
        }
        // What the program writes back for the node: a stored key it would drop is a slip in the source.
        const Json::Value written = node->data();
        // Only the presence of top-level keys is compared, not their values.
        for (const auto& item : object.items()) {
            if (written.contains(item.key())) continue;
            refusals.add(file, subject, "key \"" + item.key() + "\" is not saved by this node type");
        }
        // The sound a sound node plays, located as the node locates it: a named sound of the service's
        // store, else an address, else a legacy tag.
        if (auto soundName = textKey(object, "soundName")) {
            // A named sound is located by its "soundURL", so a name without one is refused and no
            // sound is recorded, even if the node also has "url" or "sound".
            if (auto soundURL = textKey(object, "soundURL"))
                result.sounds.push_back({*soundURL, assets::SoundType::S3, subject});
            else
                refusals.add(file, subject, "sound \"" + *soundName + "\" has no \"soundURL\"");
        } else if (auto url = textKey(object, "url")) {
            // Counts as a sound only if the node writes back a "soundURL" key; otherwise "url" is
            // taken to mean something else and is passed over.
            if (written.contains("soundURL")) result.sounds.push_back({*url, assets::SoundType::URL, subject});
        } else if (auto tag = textKey(object, "sound")) {
            result.sounds.push_back({*tag, assets::SoundType::Legacy, subject});
        }
        // A set, so a class brought in by several nodes is kept once.
        if (const Json::Value* brought = Json::find(object, "entityClassId"); brought && brought->is_number_integer())
            result.classes.insert(brought->get<int>());
        result.types.insert(type);
        made[id] = node;
        ++result.nodeCount;
    }

    std::set<std::pair<std::string, std::string>> seen;
    for (size_t i = 0; i < links->size(); ++i) {
        const auto& link = (*links)[i];
        const std::string subject = "link " + std::to_string(i + 1);
        const std::string in = Json::readString(link, "input_id");
        const std::string out = Json::readString(link, "output_id");
        bool ok = true;
        // Both ends are examined even when the first fails, so one link can give two refusals. The
        // side letter must suit the key: an output port under "input_id" is refused.
        for (const auto& [portId, wanted] : {std::pair{in, 'i'}, std::pair{out, 'o'}}) {
            const char* what = wanted == 'i' ? "input" : "output";
            std::string nodeId;
            char side = 0;
            int index = 0;
            if (!splitPortId(portId, nodeId, side, index) || side != wanted) {
                refusals.add(file, subject,
                             std::string("\"") + what + "_id\" \"" + portId + "\" is no " + what + " port id");
                ok = false;
                continue;
            }
            // The link is dropped without a message, but the flag still keeps it out of the
            // duplicate test.
            if (refused.count(nodeId)) {
                ok = false;
                continue;
            }
            auto node = made.find(nodeId);
            if (node == made.end()) {
                refusals.add(file, subject, std::string(what) + " port " + portId + ": no node " + nodeId);
                ok = false;
                continue;
            }
            // Counts the ports the made node really has, not the "inputCount" or "outputCount" in
            // the source. Indexes start at 0: with two inputs, i0 and i1 pass and i2 is refused.
            const size_t count = wanted == 'i' ? node->second->inputs.size() : node->second->outputs.size();
            if (static_cast<size_t>(index) >= count) {
                refusals.add(file, subject,
                             std::string(what) + " port " + portId + " is missing: node " + nodeId + " (" +
                                 node->second->behaviorType.value_or("") + ") has " + std::to_string(count) + " " +
                                 what + (count == 1 ? "" : "s"));
                ok = false;
            }
        }
        // Only links with two good ends are compared, and as a pair: one output may feed several
        // inputs, but the same output and input together may appear once.
        if (ok && !seen.insert({out, in}).second) refusals.add(file, subject, "the same link twice");
    }
    // Every node in `made` is cleaned up here, after the last use of its ports. The one earlier
    // return comes before any node exists, so a new return below that point would skip this step.
    for (auto& [id, node] : made) node->cleanup();
    return result;
}

} // namespace packager

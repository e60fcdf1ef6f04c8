#pragma once
// Checks one entity class's behaviour graph (schema 2) against the node types the program registers: every node
// is made by the program's own registry from its stored object, so an unknown type, a saved key of the wrong
// type, a key the type does not save and a link to a port the node does not have are found as the program
// would meet them, and refused. Also gathers the sounds the graph's sound nodes play.

#include "assets/SoundType.h"
#include "packager/Refusals.h"
#include "platform/runtime/Json.h"

#include <set>
#include <string>
#include <vector>

namespace logic {
class IBehaviorHost;
}

namespace packager {

class GraphCheck {
public:
    struct SoundUse {
        std::string key;
        assets::SoundType type;
        std::string node;
    };
    struct Result {
        // The node types the graph uses.
        std::set<std::string> types;
        std::vector<SoundUse> sounds;
        // The classes the graph brings into a level (spawned, emitted, attached: an "entityClassId" key).
        std::set<int> classes;
        int nodeCount = 0;
    };

    // `document` is {"behavior": {"v": "2", "nodes": [...], "links": [...]}}; `host` the class the graph
    // belongs to (its UI flag decides which types it may hold). The node-type registry must be filled.
    static Result check(const platform::runtime::Json::Value& document, logic::IBehaviorHost& host,
                        const std::string& file, Refusals& refusals);

    // "<node id>i<index>" or "<node id>o<index>": the node id, the side and the index; false for another text.
    static bool splitPortId(const std::string& portId, std::string& nodeId, char& side, int& index);
};

} // namespace packager

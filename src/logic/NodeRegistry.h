#pragma once
// The node types by dotted class name ("logic.triggers.Timer"): the only way the graph reader and the palette
// make nodes, so a type name from stored or pasted text never makes anything that is not registered here. Each
// type also carries its palette label and group. Filled by one explicit call per package at start-up (static
// libraries drop self-registering statics): registerCoreNodes here, the node-type packages theirs.

#include "logic/LineAllocator.h"
#include "logic/Node.h"
#include "platform/runtime/ClassRegistry.h"

#include <string>
#include <vector>

namespace logic {

class NodeRegistry {
public:
    struct Entry {
        std::string type;
        std::string label;
        std::string group;
    };

    static NodeRegistry& instance();

    // Registers T (default-constructible Node type) under `type`; a name already taken is refused (logged).
    template <typename T> bool registerType(const std::string& type, const std::string& label, const std::string& group)
    {
        if (!_classes.registerClass(type, [] { return std::allocate_shared<T>(LineAllocator<T>{}); })) return false;
        _entries.push_back({type, label, group});
        return true;
    }

    bool has(const std::string& type) const { return _classes.has(type); }
    // Makes a node of the type and runs its construction with (host, data); null (logged) for an unknown type.
    // Sets behaviorType to the type.
    NodePtr create(const std::string& type, IBehaviorHost& host, const Node::Value* data) const;
    // The registered types in registration order, with their palette labels and groups.
    const std::vector<Entry>& entries() const { return _entries; }
    const Entry* entry(const std::string& type) const;

private:
    platform::runtime::ClassRegistry<Node> _classes;
    std::vector<Entry> _entries;
};

// Registers the node types of the graph core: the bundle and its input and output nodes. Safe to call again.
void registerCoreNodes();

} // namespace logic

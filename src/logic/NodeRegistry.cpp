/*
 * Builds graph nodes from their type names: registerCoreNodes fills the one shared registry,
 * create then makes and constructs a node by name, and entry finds the palette data of a type.
 */
#include "logic/NodeRegistry.h"

#include "logic/NodeGroup.h"
#include "logic/NodeGroupInput.h"
#include "logic/NodeGroupOutput.h"

namespace logic {

NodeRegistry& NodeRegistry::instance()
{
    static NodeRegistry registry;
    return registry;
}

NodePtr NodeRegistry::create(const std::string& type, IBehaviorHost& host, const Node::Value* data) const
{
    NodePtr node = _classes.create(type);
    if (!node) return nullptr;
    node->construct(host, data);
    // Set after construct has run, so construct itself cannot rely on this value.
    node->behaviorType = type;
    return node;
}

const NodeRegistry::Entry* NodeRegistry::entry(const std::string& type) const
{
    for (const auto& e : _entries)
        if (e.type == type) return &e;
    return nullptr;
}

void registerCoreNodes()
{
    auto& r = NodeRegistry::instance();
    // The bundle type stands for all three, so a repeated call stops here.
    if (r.has(NodeGroup::TYPE)) return;
    r.registerType<NodeGroup>(NodeGroup::TYPE, "New Bundle", "Bundles");
    r.registerType<NodeGroupInput>(NodeGroupInput::TYPE, "New Input", "Bundles");
    r.registerType<NodeGroupOutput>(NodeGroupOutput::TYPE, "New Output", "Bundles");
}

} // namespace logic

#pragma once
// The bundle input node: stands for one input port of its bundle node; a signal reaching that port comes out of
// this node's single output inside the bundle. Bound to the port through `portId` (and the port's weak link).

#include "logic/Node.h"

#include <optional>
#include <string>

namespace logic {

class NodeGroupInput : public Node {
public:
    static inline const std::string TYPE = "logic.NodeGroupInput";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

    // Id of the bundle port this node stands for: the bundle's id, "i" and the port index.
    std::optional<std::string> portId;

    void makeRenderable(bool force = true) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    // Keeps the kind letter and index of portId and puts `bundleId` in front; false (logged) when portId has no
    // such suffix (the node stays unbound).
    bool remapPortId(const std::string& bundleId);
    void moveToNodeGroup(const std::string& groupId);
    void updateGroupLabel();
    void cleanup() override;
};

// The kind letter and index at the end of a port id ("i3", "o12"); nothing when the id has none.
std::optional<std::string> portSuffix(const std::string& portId);

} // namespace logic

#pragma once
// The bundle output node: stands for one output port of its bundle node; a signal sent into its single input
// leaves the bundle node through that port, as if the bundle had sent it.

#include "logic/Node.h"

#include <memory>
#include <optional>
#include <string>

namespace logic {

class NodeGroupOutput : public Node {
public:
    static inline const std::string TYPE = "logic.NodeGroupOutput";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

    std::optional<std::string> portId;

    // The bundle's output port this node drives; null when unbound or when that bundle is gone.
    Port* get_outputPort() const;
    Port* set_outputPort(Port* port);

    void makeRenderable(bool force = true) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    bool remapPortId(const std::string& bundleId);
    void moveToNodeGroup(const std::string& groupId);
    void updateGroupLabel();
    void cleanup() override;
    void reset(bool flag) override { Node::reset(flag); }

private:
    Port* _outputPort = nullptr;
    std::weak_ptr<Node> _outputPortOwner;
};

} // namespace logic

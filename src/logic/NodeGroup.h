#pragma once
// A bundle: a node that stands for a sub-graph shown on a canvas of its own. Members are ordinary nodes of the
// class's graph whose `group` is the bundle's id; the bundle's ports are made and removed by the bundle input
// and output nodes inside it. Live bundles are listed by id in a registry that does not own them.

#include "logic/Node.h"
#include "util/OrderedMap.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Workbench;
}

namespace logic {

class NodeGroupInput;
class NodeGroupOutput;

class NodeGroup : public Node {
public:
    static inline const std::string TYPE = "logic.NodeGroup";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;

    bool isMenuItem = false;
    std::shared_ptr<ui::Workbench> workbench;

    void initGroup();
    void initWorkbench();
    void updateGlobalMap();
    void updateLibrary();
    void updateName(const std::string& value);
    void redrawLinks();
    // Appends an input port bound to the node; its id (empty when the bundle has all the ports it may have).
    std::string addInput(NodeGroupInput& node);
    // Appends an output port (unbound); null when the bundle has all the ports it may have.
    Port* addOutput();
    void mergeInput(NodeGroupInput& node);
    void mergeOutput(NodeGroupOutput& node);
    void removeInput(NodeGroupInput& node);
    void removeOutput(NodeGroupOutput& node);
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void zoomIn();
    void zoomOut();
    // Moves the node and everything linked to it into the bundle.
    void addNode(Node* node);
    void addNodes(const std::vector<Node*>& nodes);
    std::string set_id(const std::optional<std::string>& value) override;
    // Appends the records of the members (nested bundles' members before their bundle) and their links.
    void collect(Value& nodes, Value& links) const;
    std::string toJSON() const;
    void cleanup() override;
    // True when `node` is this bundle or a bundle this one lies inside.
    bool isSelfOrAncestor(const Node* node) const;

    static util::OrderedMap<std::string, std::weak_ptr<NodeGroup>>& all();
    static std::shared_ptr<NodeGroup> byId(const std::optional<std::string>& id);
    static bool exists(const std::optional<std::string>& id);
    static bool emptyGroupId(const std::optional<std::string>& id);
    static bool groupsMatch(const std::optional<std::string>& a, const std::optional<std::string>& b);
    static std::vector<Link*> findOutboundLinks(const std::vector<Node*>& nodes);
    static std::vector<Link*> findInternalLinks(const std::vector<Node*>& nodes);
    static std::string jsonFor(const std::vector<Node*>& nodes);

private:
    void renumber(std::vector<PortPtr>& ports);
    // Set on a nested bundle whose members an outer bundle's cleanup already ended.
    bool _membersEnded = false;
    std::vector<PortPtr> _removedPorts;
};

} // namespace logic

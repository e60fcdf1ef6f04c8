#pragma once
// The behaviour side of an entity class: what the graph core reaches of the class that owns a graph (its
// component, its trigger and mailbox lists, its collision filter, its name for log lines) and the class's
// operations on its graph, built here once for every class. EntityClass derives from it; it is an IEntityClass,
// so an entity's class and a node's class compare by identity.

#include "core/IEntityClass.h"
#include "platform/runtime/Json.h"
#include "util/OrderedMap.h"

#include <memory>
#include <string>
#include <vector>

namespace model {
class BehaviorComponent;
}

namespace logic {

class Node;
class IUIElement;
using NodePtr = std::shared_ptr<Node>;

class IBehaviorHost : public core::IEntityClass {
public:
    ~IBehaviorHost() override;

    // The class's name, for log lines (Node::toString).
    std::string get_name() const override = 0;
    // Dispatches EntityClassEvent "addBehaviors" on the class: its graph store was just made.
    virtual void dispatchBehaviorsAdded() = 0;

    // The class's graph store; null until one is made.
    std::shared_ptr<model::BehaviorComponent> behaviorComponent;
    // Trigger nodes, polled in this order; kept in canvas order by sortTriggers.
    std::vector<NodePtr> triggers;
    // Mailbox nodes, polled after the triggers.
    std::vector<NodePtr> mailboxes;
    // OR of the side filters of the class's Collision triggers (TOP 1, BOTTOM 2, LEFT 4, RIGHT 8).
    int collisionFilter = 0;

    // The component, made (and "addBehaviors" dispatched) when the class has none.
    std::shared_ptr<model::BehaviorComponent> ensureBehaviorComponent();
    // A node placed from the palette joins the class's graph.
    void addNode(const NodePtr& node);
    // Canvas order of triggers and mailboxes; nothing without a component.
    void sortTriggers();
    // Writes the graph to the service; nothing without a component.
    void saveBehaviors();
    // The behaviour JSON reader (see BehaviorReader).
    void addBehaviorsFromJSON(const platform::runtime::Json::Value& json, bool regenerateIds = false);
    // Ends every node and link of the class's graph (the class's cleanup runs it).
    void cleanupBehaviors();

    // ---- HUD nodes ----
    // One HUD node of the class and whether its component is on screen. The node is followed, not owned: one
    // that is gone without having been cleaned up is dropped at the next walk.
    struct UIElement {
        std::weak_ptr<Node> node;
        IUIElement* ui = nullptr;
        bool shown = false;
    };
    // The class's HUD nodes, in the order they joined.
    util::OrderedMap<Node*, UIElement> uiElements;
    // Enters the node (not on screen) and, when the current level has its UI layer, shows its component at
    // once. Nothing for a null node or one that is no HUD node.
    void addUINode(const NodePtr& node);
    void removeUINode(Node* node);
    // Gives every node without a component on screen one, in the level's UI layer.
    void refreshUI(game::ILevel& level) override;
    // Takes every node's component off screen and lets the node drop it.
    void removeUI() override;
};

} // namespace logic

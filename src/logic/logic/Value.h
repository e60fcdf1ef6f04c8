#pragma once
// The Number node: one Int per entity of its class. "set" stores a number, "+" adds to it (wrapping at 32
// bits) and sends it, "in" sends it. Stateful: node resets drop the numbers of resettable entities. While the
// game runs live in the builder the node shows the number it last handled in large digits on its face.

#include "logic/Node.h"
#include "logic/logic/EntityStates.h"

#include <memory>

namespace components {
class Label;
}

namespace logic::logic {

class Value : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Value";

    void construct(IBehaviorHost& host, const Node::Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void makeRenderable(bool force = false) override;

    int get_startVal() const { return _startVal; }
    int set_startVal(int v);
    // Shows v on the node (editor only).
    void setNumberText(int v);

    // The entity's current number, or nothing when it has none.
    std::optional<int> stateOf(const EntityPtr& entity);
    const std::shared_ptr<::components::Label>& get_numberLabel() const { return _numberLabel; }

    // a + b with 32-bit wrap-around (the sum of two signal values never overflows into undefined behaviour).
    static int wrappingAdd(int a, int b);

private:
    void centreNumber();

    int _startVal = 0;
    EntityStates<int> _states;
    std::shared_ptr<::components::Label> _numberLabel;
};

} // namespace logic::logic

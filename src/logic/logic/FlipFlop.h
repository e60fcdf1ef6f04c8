#pragma once
// The Toggle Switch node: routes each signal on "in" to one of its outputs, per entity; "next" moves the
// entity to the following output (back to the first when `loop` is on, else it stays on the last). Stateful:
// node resets send resettable entities back to `initialState`.

#include "logic/Node.h"
#include "logic/logic/EntityStates.h"

namespace logic::logic {

class FlipFlop : public Node {
public:
    static inline const std::string TYPE = "logic.logic.FlipFlop";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void addImage() override;
    // Shows the position on the node (editor only).
    void updateIcon(bool first);

    bool loop = true;
    // 0 starts at "out1", 1 at "out2".
    int initialState = 0;
    // The index of the output the entity's "in" uses, or nothing before its first signal.
    std::optional<int> stateOf(const EntityPtr& entity);

private:
    EntityStates<int> _states;
};

} // namespace logic::logic

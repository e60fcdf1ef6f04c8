#pragma once
// The Switch node: a gate each entity opens ("on") and closes ("off"); a signal on "in" passes to "out"
// unchanged only while that entity's switch is on. Stateful: node resets send resettable entities back to the
// start position.

#include "logic/Node.h"
#include "logic/logic/EntityStates.h"

#include <memory>

namespace components {
class RadioButton;
}

namespace logic::logic {

class Switch : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Switch";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void makeRenderable(bool force = false) override;
    void addImage() override;

    bool get_on() const;
    // Sets the start position and rewinds every resettable entity to it.
    bool set_on(bool on);
    // Shows the position on the node (editor only).
    void updateIcon(bool on);

    // 1 on, 0 off: the start position as stored.
    int _startVal = 0;
    // The entity's position (0 off, anything else on), or nothing before its first signal.
    std::optional<int> stateOf(const EntityPtr& entity);
    const std::shared_ptr<::components::RadioButton>& get_onBtn() const { return _onBtn; }

private:
    EntityStates<int> _states;
    std::shared_ptr<::components::RadioButton> _onBtn;
};

} // namespace logic::logic

#pragma once
// The Ease node: moves a number from "from" to "to" over `duration` polls along an easing curve, per entity.
// A trigger that is always active: each poll of a running ease sends the eased value (truncated) on "out",
// and 1 on "done" once the value sent is the target. Stateful: node resets drop every ease.

#include "logic/Node.h"
#include "logic/logic/EaseState.h"
#include "logic/logic/EntityStates.h"
#include "platform/tween/Easing.h"

#include <array>
#include <string>

namespace logic::logic {

class Ease : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Ease";
    static constexpr int UNSET = -999;
    static inline const std::array<std::string, 7> easingTypes = {"Linear", "Quadratic",   "Cubic", "Elastic",
                                                                  "Bounce", "Exponential", "Sine"};

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void trigger(const EntityPtr& entity, double time) override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void checkActive(const EntityPtr& entity);
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    // The length of an ease in polls.
    int duration = 100;
    std::string easing = "Quadratic";
    // The last eased value computed (for any entity).
    double result = 0;
    // The entity's ease, or nothing when it has none.
    std::optional<EaseState> stateOf(const EntityPtr& entity);

    // One curve object per name, made with the node and kept (the elastic one keeps its amplitude).
    platform::tween::EasingPtr easeLinear, easeQuad, easeCube, easeElastic, easeBounce, easeExponent, easeSine;

private:
    platform::tween::Easing* curve() const;

    EntityStates<EaseState> _states;
};

} // namespace logic::logic

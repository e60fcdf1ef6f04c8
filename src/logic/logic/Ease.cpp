/*
 * Moves a number from a start to a target, separately for each entity. The two inputs only store a
 * value in the entity's state, and once both are known checkActive marks the ease as running. From
 * then on each trigger call takes one step through evaluate, which computes the curve, sends the
 * truncated value and, when that equals the target, resets the state and signals the second
 * output. Flows behind an output can call back into this node, so the state is looked up again
 * after sending.
 */
#include "logic/logic/Ease.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/tween/Bounce.h"
#include "platform/tween/Cubic.h"
#include "platform/tween/Elastic.h"
#include "platform/tween/Expo.h"
#include "platform/tween/Linear.h"
#include "platform/tween/Quad.h"
#include "platform/tween/Sine.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::logic {

namespace tween = platform::tween;

void Ease::construct(IBehaviorHost& host, const Value* data)
{
    easeLinear = tween::Linear::easeNone();
    easeQuad = tween::Quad::easeIn();
    easeCube = tween::Cubic::easeIn();
    easeElastic = tween::Elastic::easeIn(0.1, 0.4);
    easeBounce = tween::Bounce::easeIn();
    easeExponent = tween::Expo::easeIn();
    easeSine = tween::Sine::easeIn();
    _states.clear();
    duration = 100;
    easing = "Quadratic";
    name = "Ease";
    inputNames = {"from", "to"};
    outputNames = {"out", "done"};
    iconName = "ease.png";
    initNode(host, data, 2, 2);
    registerForReset();
    isTrigger = true;
    set_active(true);
    serializable(data,
                 {SavedKey::integer<Ease>(
                      "duration", [](const Ease& n) { return n.duration; }, [](Ease& n, int v) { n.duration = v; }),
                  SavedKey::text<Ease>(
                      "easing", [](const Ease& n) { return std::optional<std::string>(n.easing); },
                      [](Ease& n, const std::optional<std::string>& v) {
                          // Without a saved name the "Quadratic" set above stays.
                          if (v) n.easing = *v;
                      })});
}

// Matches the name exactly, case included; any other text gives null, which evaluate logs instead
// of calling.
tween::Easing* Ease::curve() const
{
    if (easing == "Linear") return easeLinear.get();
    if (easing == "Quadratic") return easeQuad.get();
    if (easing == "Cubic") return easeCube.get();
    if (easing == "Elastic") return easeElastic.get();
    if (easing == "Bounce") return easeBounce.get();
    if (easing == "Exponential") return easeExponent.get();
    if (easing == "Sine") return easeSine.get();
    return nullptr;
}

void Ease::trigger(const EntityPtr& entity, double time)
{
    // Index -1 is neither input, so evaluate skips the storing branch and takes a step.
    evaluate(entity, 0, -1);
}

void Ease::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    EaseState& state = _states.ensure(entity, EaseState{});
    if (inputIndex == 0 || inputIndex == 1) {
        (inputIndex == 0 ? state.from : state.to) = value;
        checkActive(entity);
        return;
    }
    if (!state.active) return;
    Node::evaluate(entity, value, inputIndex);
    // Steps count from 1. With "Linear", from 0 to 10 and a duration of 4, they give 2.5, 5, 7.5
    // and 10, sent as 2, 5, 7 and 10.
    const double t = state.time + 1;
    const double b = state.from;
    const double c = state.to - state.from;
    const double d = duration;
    if (auto* ease = curve()) {
        // At or past the duration the target itself: a curve that falls short at its end (or a duration of 0 or
        // below, where the curves divide by zero) cannot keep an ease running.
        result = t >= d ? state.to : ease->ease(t, b, c, d);
    } else {
        QLOG("Invalid ease type:", easing);
    }
    const int sent = platform::runtime::NumberFormat::toInt(result);
    evaluateOutputs(entity, sent, 0);
    // The flow behind "out" may have reset this entity's ease: look it up again.
    EaseState* now = _states.find(entity);
    if (!now) return;
    // The truncated value is compared, so a falling ease can end before its duration: "Linear"
    // from 10 to 0 over 100 polls gives 0.9 at step 91, sends 0 and is done.
    if (now->to == sent) {
        // Replaced before "done" goes out, so a flow from "done" that sets a new "from" and "to" starts that ease.
        *now = EaseState{};
        evaluateOutputs(entity, 1, 1);
    } else {
        now->time = t;
    }
}

void Ease::checkActive(const EntityPtr& entity)
{
    EaseState* state = _states.find(entity);
    if (!state) return;
    // The inputs may arrive in either order; the ease starts once neither holds -999.
    if (state->to == UNSET || state->from == UNSET) return;
    if (state->to == state->from) return;
    state->active = true;
}

std::optional<EaseState> Ease::stateOf(const EntityPtr& entity)
{
    if (EaseState* s = _states.find(entity)) return *s;
    return std::nullopt;
}

void Ease::reset(bool flag)
{
    _states.clear();
    Node::reset(flag);
}

void Ease::resetEntity(core::IEntity& entity)
{
    _states.erase(entity);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Ease::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Ease>::create(*this, "logic-math-ease");
}

} // namespace logic::logic

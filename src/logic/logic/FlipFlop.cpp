/*
 * Keeps an output position per entity in _states and sends the entity's signals to that output.
 * Input 0 moves the position and sends nothing; the other input sends the value on without moving
 * it. Both start from initialState when the entity has no record, and reset() returns to that
 * point by erasing records.
 */
#include "logic/logic/FlipFlop.h"

#include "app/Builder.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::logic {

void FlipFlop::construct(IBehaviorHost& host, const Value* data)
{
    name = "Toggle";
    inputNames = {"next", "in"};
    outputNames = {"out1", "out2"};
    passIndices = {false, true};
    iconName = "toggle.png";
    initNode(host, data, 2, 2);
    registerForReset();
    serializable(data, {SavedKey::boolean<FlipFlop>(
                            "loop", [](const FlipFlop& n) { return n.loop; }, [](FlipFlop& n, bool v) { n.loop = v; }),
                        SavedKey::integer<FlipFlop>(
                            "initialState", [](const FlipFlop& n) { return n.initialState; },
                            [](FlipFlop& n, int v) { n.initialState = v; })});
}

void FlipFlop::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // A reference into the stored state, so the steps below change the record itself. A first
    // signal on "next" with initialState 0 creates the record at 0 and moves it straight to 1.
    int& position = _states.ensure(entity, initialState);
    if (inputIndex == 0) {
        // Two outputs give 1; the max keeps this at 0 when there are no outputs.
        const int last = std::max(static_cast<int>(outputs.size()), 1) - 1;
        if (position < last)
            ++position;
        else if (loop)
            position = 0;
        // Without loop the toggle stays on its last output rather than stepping past it.
        if (app::Builder::live) updateIcon(position == 0);
        return;
    }
    evaluateOutputs(entity, value, position);
}

void FlipFlop::updateIcon(bool first)
{
    // Upside down while "out1" is the position.
    flipIcon(first);
}

void FlipFlop::addImage()
{
    Node::addImage();
    updateIcon(initialState == 0);
}

// Uses find, not ensure, so asking for the state creates no record.
std::optional<int> FlipFlop::stateOf(const EntityPtr& entity)
{
    if (int* p = _states.find(entity)) return *p;
    return std::nullopt;
}

void FlipFlop::reset(bool flag)
{
    updateIcon(initialState == 0);
    // The next signal of an erased entity takes the initialState in force at that time.
    _states.eraseIf([](const core::IEntity& e) { return e.get_canReset(); });
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> FlipFlop::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<FlipFlop>::create(*this, "logic-math-toggle");
}

} // namespace logic::logic

#include "logic/logic/Repeater.h"

#include "logic/Delivery.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::logic {

void Repeater::construct(IBehaviorHost& host, const Value* data)
{
    name = "Repeater";
    inputNames = {"count", "in"};
    outputNames = {"out"};
    passIndices = {false, true};
    iconName = "arrow_repeat.png";
    initNode(host, data, 2, 1);
    serializable(data, {SavedKey::integer<Repeater>(
                           "repeatCount", [](const Repeater& n) { return n.repeatCount; },
                           [](Repeater& n, int v) { n.repeatCount = v; })});
    runtimeCount = repeatCount;
}

void Repeater::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (inputIndex == 0) {
        runtimeCount = value;
        return;
    }
    // The count is read once: a "count" sent back from downstream changes later signals, not this loop.
    const int n = runtimeCount;
    for (int i = 0; i < n; ++i) {
        evaluateOutputs(entity, value, 0);
        // A node deleted by its own flow, or a flow cut at the nesting limit, sends no more.
        if (isCleanedUp() || Delivery::abandoned()) return;
    }
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Repeater::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Repeater>::create(*this, "logic-math-repeater");
}

} // namespace logic::logic

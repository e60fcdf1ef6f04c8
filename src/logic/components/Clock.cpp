/*
 * Answers a signal with four numbers from a single clock reading. A reading at 10:59:59 therefore
 * never gives hour 10 with minute 0, however long the chains take.
 */
#include "logic/components/Clock.h"

#include "platform/runtime/LocalTime.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void Clock::construct(IBehaviorHost& host, const Value* data)
{
    name = "Clock";
    iconName = "clock.png";
    inputNames = {"in"};
    outputNames = {"hour", "minute", "second", "stamp"};
    initNode(host, data, 1, 4);
}

void Clock::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Holds the entity until the last output has fired, even if an earlier chain releases it
    // elsewhere.
    EntityPtr keep = entity;
    auto now = platform::runtime::LocalTime::now();
    evaluateOutputs(keep, now.hour, 0);
    evaluateOutputs(keep, now.minute, 1);
    evaluateOutputs(keep, now.second, 2);
    evaluateOutputs(keep, now.stamp, 3);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Clock::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Clock>::create(*this, "components-clock");
}

} // namespace logic::components

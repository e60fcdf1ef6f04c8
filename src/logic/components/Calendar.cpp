/*
 * Answers a signal with four numbers from a single reading of local time. Because the reading is
 * shared, a chain that runs past midnight cannot mix two dates.
 */
#include "logic/components/Calendar.h"

#include "platform/runtime/LocalTime.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void Calendar::construct(IBehaviorHost& host, const Value* data)
{
    name = "Calendar";
    iconName = "calendar.png";
    inputNames = {"in"};
    outputNames = {"year", "month", "date", "day"};
    initNode(host, data, 1, 4);
}

void Calendar::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Holds the entity through all four chains, since an earlier one may drop the reference passed
    // in.
    EntityPtr keep = entity;
    auto now = platform::runtime::LocalTime::now();
    evaluateOutputs(keep, now.year, 0);
    evaluateOutputs(keep, now.month, 1);
    evaluateOutputs(keep, now.day, 2);
    evaluateOutputs(keep, now.weekday, 3);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Calendar::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Calendar>::create(*this, "components-calendar");
}

} // namespace logic::components

/*
 * Supplies the label, icon and property panel of the force variant; construction and signal
 * handling come from PushNode.
 */
#include "logic/components/Motor.h"

#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void Motor::construct(IBehaviorHost& host, const Value* data)
{
    constructPush(host, data, "Motor", "gears.png");
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Motor::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Motor>::create(*this, "components-motor");
}

} // namespace logic::components

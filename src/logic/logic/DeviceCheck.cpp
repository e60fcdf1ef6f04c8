/*
 * Forwards each signal, with its value unchanged, to the third output, whichever entity sent it
 * and whichever input received it.
 */
#include "logic/logic/DeviceCheck.h"

#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::logic {

void DeviceCheck::construct(IBehaviorHost& host, const Value* data)
{
    name = "DeviceCheck";
    inputNames = {"in"};
    // evaluateOutputs picks an output by index, so this order has to match BROWSER, MOBILE and
    // DESKTOP.
    outputNames = {"browser", "mobile", "desktop"};
    passIndices = {true};
    iconName = "nokia_s60.png";
    initNode(host, data, 1, 3);
}

void DeviceCheck::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    evaluateOutputs(entity, value, DESKTOP);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> DeviceCheck::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<DeviceCheck>::create(*this, "mobile-device-device-check");
}

} // namespace logic::logic

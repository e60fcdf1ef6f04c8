/*
 * Supplies the label, icon and property panel of the impulse variant; construction and signal
 * handling come from PushNode.
 */
#include "logic/components/Impulse.h"

#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void Impulse::construct(IBehaviorHost& host, const Value* data)
{
    constructPush(host, data, "Impulse", "spring.png");
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Impulse::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Impulse>::create(*this, "components-impulse");
}

} // namespace logic::components

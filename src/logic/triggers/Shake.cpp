/*
 * Sets up a node with one output that stays silent when polled.
 */
#include "logic/triggers/Shake.h"

#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::triggers {

void Shake::construct(IBehaviorHost& host, const Value* data)
{
    name = "Shake";
    outputNames = {"out"};
    iconName = "iphone.png";
    initNode(host, data, 0, 1);
    isTrigger = true;
}

void Shake::trigger(const EntityPtr& entity, double time)
{
    // Ends in the empty override in the header, so nothing reaches the output.
    evaluate(entity, 1);
}

void Shake::reset(bool flag)
{
    // Switched off first, so the base reset runs after the deactivation.
    set_active(false);
    Node::reset(flag);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Shake::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Shake>::create(*this, "mobile-device-shake");
}

} // namespace logic::triggers

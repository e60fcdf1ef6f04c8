#include "logic/triggers/Shake.h"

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
    evaluate(entity, 1);
}

void Shake::reset(bool flag)
{
    set_active(false);
    Node::reset(flag);
}

} // namespace logic::triggers

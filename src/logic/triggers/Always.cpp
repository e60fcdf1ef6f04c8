/*
 * Emits a constant 1 whenever it is polled: trigger calls evaluate, which ignores the incoming
 * value when it sends. The node is made active at construction and again at each reset.
 */
#include "logic/triggers/Always.h"

#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::triggers {

void Always::construct(IBehaviorHost& host, const Value* data)
{
    name = "Always";
    outputNames = {"out"};
    iconName = "battery.png";
    initNode(host, data, 0, 1);
    set_active(true);
    isTrigger = true;
}

void Always::trigger(const EntityPtr& entity, double time)
{
    evaluate(entity, 1);
}

void Always::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // The index doubles as the output index; trigger leaves it at 0, the single output.
    evaluateOutputs(entity, 1, inputIndex);
}

void Always::reset(bool flag)
{
    set_active(true);
    Node::reset(flag);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Always::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Always>::create(*this, "triggers-always");
}

} // namespace logic::triggers

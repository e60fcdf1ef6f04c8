/*
 * Turns an entity by an integer signal and passes the resulting angle on. The index of the input
 * picks both the operation and the output that answers, so the input and output lists in construct
 * must stay in step.
 */
#include "logic/properties/Rotation.h"

#include "core/Entity.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::properties {

void Rotation::construct(IBehaviorHost& host, const Value* data)
{
    declare("Rotation", {"set", "add"}, {"out", "out"}, {true, true}, "rotation.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {});
    makeDynamic();
}

void Rotation::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    auto* e = entityOf(entity);
    if (!e) return;
    makeKinematic(*e, "Make static body kinematic so it can rotate");
    // Input 1 is "add". The angle sent on is what rotate returns, not the incoming value.
    const int angle = e->rotate(value, inputIndex == 1, true);
    evaluateOutputs(entity, angle, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Rotation::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Rotation>::create(*this, "properties-rotation");
}

} // namespace logic::properties

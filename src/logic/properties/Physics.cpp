/*
 * Turns a signal into a velocity for the entity's body, handing the value over unscaled. An entity
 * without physics gets no velocity, yet the signal still goes out on the output with the input's
 * number.
 */
#include "logic/properties/Physics.h"

#include "core/Entity.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::properties {

void Physics::construct(IBehaviorHost& host, const Value* data)
{
    declare("Velocity", {"x", "y", "forward"}, {"out", "out", "out"}, {true, true, true}, "speedometer.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {});
    makeDynamic();
}

void Physics::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (auto* physics = entity ? physicsOf(*entity) : nullptr) {
        const double v = value;
        if (inputIndex == 0) {
            physics->set_velocityX(v);
        } else if (inputIndex == 1) {
            physics->set_velocityY(v);
        } else if (inputIndex == 2) {
            auto* e = entityOf(entity);
            // Falls back to pointing right when entityOf gives nothing. With a forward of (0.6,
            // 0.8) a value of 100 sets 60 and 80, and -100 drives the body backwards; both
            // components are replaced.
            const math::Vector2D forward = e ? e->forward : math::Vector2D(1, 0);
            physics->set_velocityX(v * forward.x);
            physics->set_velocityY(v * forward.y);
        }
    }
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Physics::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Physics>::create(*this, "properties-velocity");
}

} // namespace logic::properties

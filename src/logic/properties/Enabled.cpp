/*
 * Switches the physics of an entity on or off, the input's number being the whole message and the
 * value merely passed along. An entity without physics is not changed, but the signal is still
 * sent.
 */
#include "logic/properties/Enabled.h"

#include "core/IEntity.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::properties {

void Enabled::construct(IBehaviorHost& host, const Value* data)
{
    declare("Enabled", {"true", "false"}, {"out", "out"}, {true, true}, "enabled.png");
    initDeclared(host, data);
    serializable(data, {});
}

void Enabled::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Only input 0 switches on; every other index counts as "false".
    const bool on = inputIndex == 0;
    QLOG("[Enabled] :", on ? "true" : "false");
    if (auto* physics = entity ? physicsOf(*entity) : nullptr) physics->set_active(on);
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Enabled::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Enabled>::create(*this, "properties-enabled");
}

} // namespace logic::properties

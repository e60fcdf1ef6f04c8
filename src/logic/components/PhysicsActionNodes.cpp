/*
 * Enters the component node types in the shared node registry under their saved type names, after
 * the property nodes.
 */
#include "logic/components/PhysicsActionNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/components/Impulse.h"
#include "logic/components/Motor.h"
#include "logic/components/PointAt.h"
#include "logic/components/RayCast.h"
#include "logic/properties/PropertyNodes.h"

namespace logic::components {

void registerPhysicsActionNodes()
{
    // Stands before the early return, so it runs on every call.
    properties::registerPropertyNodes();
    auto& registry = NodeRegistry::instance();
    // The four types are registered together, so finding Motor stands for all of them.
    if (registry.has("logic.components.Motor")) return;
    const std::string group = "Components";
    registry.registerType<Motor>("logic.components.Motor", "Motor", group);
    registry.registerType<Impulse>("logic.components.Impulse", "Impulse", group);
    registry.registerType<PointAt>("logic.components.PointAt", "PointAt", group);
    registry.registerType<RayCast>("logic.components.RayCast", "RayCast", group);
}

} // namespace logic::components

/*
 * Fills the node registry with the property node types, tying each C++ type to a string id, a
 * display name and one common group. The batch is registered as a whole: the id of the first entry
 * is the only one tested, and finding it ends the call before anything is registered.
 */
#include "logic/properties/PropertyNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/properties/Alpha.h"
#include "logic/properties/Animation.h"
#include "logic/properties/Blending.h"
#include "logic/properties/Colors.h"
#include "logic/properties/Enabled.h"
#include "logic/properties/Extractor.h"
#include "logic/properties/Flip.h"
#include "logic/properties/Material.h"
#include "logic/properties/Physics.h"
#include "logic/properties/Position.h"
#include "logic/properties/Rotation.h"
#include "logic/properties/Scale.h"

namespace logic::properties {

void registerPropertyNodes()
{
    auto& registry = NodeRegistry::instance();
    // Position stands for the whole list, so a type added below needs no test of its own.
    // Registering Position anywhere else beforehand would keep the rest from being registered.
    if (registry.has("logic.properties.Position")) return;
    const std::string group = "Properties";
    registry.registerType<Position>("logic.properties.Position", "Position", group);
    registry.registerType<Rotation>("logic.properties.Rotation", "Rotation", group);
    // The id and the display name are independent: Scale appears as "Size", and Physics below as
    // "Velocity".
    registry.registerType<Scale>("logic.properties.Scale", "Size", group);
    registry.registerType<Alpha>("logic.properties.Alpha", "Alpha", group);
    registry.registerType<Flip>("logic.properties.Flip", "Flip", group);
    registry.registerType<Enabled>("logic.properties.Enabled", "Enabled", group);
    registry.registerType<Colors>("logic.properties.Colors", "Colors", group);
    registry.registerType<Blending>("logic.properties.Blending", "Blending", group);
    registry.registerType<Animation>("logic.properties.Animation", "Animation", group);
    registry.registerType<Extractor>("logic.properties.Extractor", "Extractor", group);
    registry.registerType<Physics>("logic.properties.Physics", "Velocity", group);
    registry.registerType<Material>("logic.properties.Material", "Material", group);
}

} // namespace logic::properties

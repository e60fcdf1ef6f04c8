#include "logic/properties/Material.h"

#include "core/IEntity.h"
#include "platform/physics/Body.h"
#include "platform/physics/Material.h"
#include "platform/physics/Units.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <map>

namespace logic::properties {

void Material::construct(IBehaviorHost& host, const Value* data)
{
    declare("Material", {"friction", "bounce", "density"}, {"out", "out", "out"}, {true, true, true},
            "soil_layers.png");
    initDeclared(host, data);
    serializable(data, {});
}

void Material::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    auto* body = entity ? engineBodyOf(*entity) : nullptr;
    if (body && inputIndex >= 0 && inputIndex <= 2) {
        double f = value / 100.0;
        if (inputIndex == 0 && f < 0) {
            // The engine takes no negative friction: the surface becomes frictionless instead.
            QLOG("WARNING: Material friction ", value, " is below 0; using 0");
            f = 0;
        }
        // Each shape gets its own changed copy of its material: a material may be shared beyond this body, and
        // the class's settings must stay as they are for bodies built later.
        using platform::physics::Material;
        std::map<const Material*, std::shared_ptr<Material>> changed;
        for (const auto& shape : body->shapes()) {
            const auto& old = shape->material();
            if (!old) continue;
            auto& copy = changed[old.get()];
            if (!copy) {
                copy = old->copy();
                if (inputIndex == 0) {
                    copy->setDynamicFriction(f);
                    copy->setStaticFriction(f * 2);
                    copy->setRollingFriction(f * 0.001);
                } else if (inputIndex == 1) {
                    copy->setElasticity(value / 100.0 * platform::physics::Units::BOUNCE_FACTOR);
                } else {
                    copy->setDensity(std::max(value / 50.0, 0.1));
                }
            }
            shape->setMaterial(copy);
        }
    }
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Material::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Material>::create(*this, "properties-material");
}

} // namespace logic::properties

/*
 * Turns a percentage into the opacity of the entity's image and sends the percentage on.
 */
#include "logic/properties/Alpha.h"

#include "assets/Image.h"
#include "core/Entity.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::properties {

void Alpha::construct(IBehaviorHost& host, const Value* data)
{
    declare("Alpha", {"%"}, {"out"}, {true}, "alpha.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {});
    makeDynamic();
}

void Alpha::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // The limited number is used for the image and the output alike: 150 sets opacity 1.0 and
    // sends 100, -20 sets 0.0 and sends 0. It is sent even without an entity.
    const int percent = std::clamp(value, 0, 100);
    if (auto* e = entityOf(entity)) {
        if (auto image = e->get_image()) image->setAlpha(percent / 100.0);
        e->xformDirty = true;
    }
    evaluateOutputs(entity, percent, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Alpha::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Alpha>::create(*this, "properties-alpha");
}

} // namespace logic::properties

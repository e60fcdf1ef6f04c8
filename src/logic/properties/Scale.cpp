/*
 * Resizes an entity from a percentage signal by writing its current scale and flagging what has to
 * be rebuilt. The input index selects both axes, x or y, and also the output that answers.
 */
#include "logic/properties/Scale.h"

#include "assets/Image.h"
#include "core/Entity.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::properties {

void Scale::construct(IBehaviorHost& host, const Value* data)
{
    declare("Size", {"%", "x", "y"}, {"out", "out", "out"}, {true, true, true}, "transform_scale.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {});
    makeDynamic();
}

void Scale::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    const int percent = std::max(value, 0);
    // Negative input has become 0 by now. With 150 the factor is 1.5, so an initial scale of 2
    // gives 3; working from the initial scale keeps repeated signals from compounding.
    const double f = percent / 100.0;
    if (auto* e = entityOf(entity)) {
        const math::Vector2D initial = e->initialScale;
        math::Vector2D& current = e->currentScale;
        bool changed = false;
        if (inputIndex == 0 && (current.x != initial.x * f || current.y != initial.y * f)) {
            current = math::Vector2D(initial.x * f, initial.y * f);
            changed = true;
        } else if (inputIndex == 1 && current.x != initial.x * f) {
            current.x = initial.x * f;
            changed = true;
        } else if (inputIndex == 2 && current.y != initial.y * f) {
            current.y = initial.y * f;
            changed = true;
        }
        // Set only on a real change, so a signal repeated with the same value does not mark the
        // physics shape dirty again.
        if (changed && e->get_image()) e->get_image()->physicsDirty = true;
        e->xformDirty = true;
    }
    evaluateOutputs(entity, percent, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Scale::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Scale>::create(*this, "properties-size");
}

} // namespace logic::properties

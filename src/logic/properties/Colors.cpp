/*
 * Changes one channel multiplier of a tile per signal, the input's number choosing the channel. An
 * entity without a tile is left as it is, and the signal still goes out on the output with the
 * input's number.
 */
#include "logic/properties/Colors.h"

#include "core/IEntity.h"
#include "platform/display/Tile.h"
#include "platform/geom/ColorTransform.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::properties {

void Colors::construct(IBehaviorHost& host, const Value* data)
{
    declare("Colors", {"red", "green", "blue", "alpha"}, {"out", "out", "out", "out"}, {true, true, true, true},
            "color_swatch.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {});
}

void Colors::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (entity && entity->tile && inputIndex >= 0 && inputIndex <= 3) {
        const double m = value / 100.0;
        // Starts from the tile's present transform so that the other three channels keep their
        // values.
        platform::geom::ColorTransform transform =
            entity->tile->colorTransform().value_or(platform::geom::ColorTransform());
        // The order must match the declared inputs. With input 1 and a value of 50, the green
        // multiplier becomes 0.5.
        double* channels[] = {&transform.redMultiplier, &transform.greenMultiplier, &transform.blueMultiplier,
                              &transform.alphaMultiplier};
        *channels[inputIndex] = m;
        entity->tile->setColorTransform(transform);
    }
    evaluateOutputs(entity, value, inputIndex);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Colors::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Colors>::create(*this, "properties-colors");
}

} // namespace logic::properties

/*
 * Moves a body along one axis per signal and reports where it ended up. evaluate starts from the
 * present position, replaces one coordinate according to the input and the unit, and moves the
 * body there. Four inputs share two outputs, one for each axis. Without physics nothing is moved
 * or sent.
 */
#include "logic/properties/Position.h"

#include "core/Entity.h"
#include "logic/properties/Units.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::properties {

void Position::construct(IBehaviorHost& host, const Value* data)
{
    pixelUnits = true;
    resetVelocity = false;
    declare("Position", {"x", "y", "+x", "+y"}, {"x out", "y out"}, {true, true, true, true}, "transform_move.png");
    set_active(true);
    initDeclared(host, data);
    serializable(data, {SavedKey::boolean<Position>(
                            "pixelUnits", [](const Position& n) { return n.pixelUnits; },
                            [](Position& n, bool v) { n.pixelUnits = v; }),
                        SavedKey::boolean<Position>(
                            "resetVelocity", [](const Position& n) { return n.resetVelocity; },
                            [](Position& n, bool v) { n.resetVelocity = v; })});
    makeDynamic();
}

void Position::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    core::IPhysics* physics = entity ? physicsOf(*entity) : nullptr;
    if (!physics) {
        QLOG("[ERROR] - cannot move entity with no physics");
        return;
    }
    const math::Vector2D p = physics->get_pos();
    // The cell size and the background layer's place only matter to cells.
    const double g = pixelUnits ? 0 : Units::cellSize();
    const math::Vector2D layer = pixelUnits ? math::Vector2D() : Units::layerOffset();
    const double v = value;
    double tx = p.x;
    double ty = p.y;
    switch (inputIndex) {
    case 0:
        // Half a cell is added to aim at the cell's centre: with cells of 32 and no layer offset,
        // cell 3 gives 96 + 16 = 112.
        tx = pixelUnits ? v : v * g + layer.x + g / 2;
        break;
    case 1:
        ty = pixelUnits ? v : v * g + layer.y + g / 2;
        break;
    case 2:
        // A step in cells counts from the cell the body is in, so it also lands on a centre: from
        // cell 2, a step of 1 leads to the middle of cell 3.
        tx = pixelUnits ? p.x + v : (v + Units::cellOf(p.x)) * g + layer.x + g / 2;
        break;
    case 3:
        ty = pixelUnits ? p.y + v : (v + Units::cellOf(p.y)) * g + layer.y + g / 2;
        break;
    default:
        break;
    }
    if (inputIndex >= 0 && inputIndex <= 3) {
        // The axis not addressed still holds the value read from the body above, so it is passed
        // back unchanged.
        physics->moveTo(tx, ty, resetVelocity);
        // Read again after the move, so that the output carries the body's actual coordinate and
        // not the requested one.
        const math::Vector2D q = physics->get_pos();
        const bool horizontal = inputIndex == 0 || inputIndex == 2;
        evaluateOutputs(entity, Units::toInt(horizontal ? q.x : q.y), horizontal ? 0 : 1);
    }
    markMoved(entity);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Position::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Position>::create(*this, "properties-position");
}

} // namespace logic::properties

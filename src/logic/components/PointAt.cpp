/*
 * Collects an x and a y signal per entity and turns the entity once both belong to the same frame.
 * Each signal passes through the entity's FrameData record, which must get the frame number before
 * the coordinate.
 */
#include "logic/components/PointAt.h"

#include "core/Entity.h"
#include "logic/properties/Units.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <cmath>
#include <numbers>

namespace logic::components {

void PointAt::construct(IBehaviorHost& host, const Value* data)
{
    states.clear();
    declare("PointAt", {"x", "y"}, {"rot"}, {true, true}, "hand_point.png");
    initDeclared(host, data);
    serializable(data, {});
}

void PointAt::pruneReleased()
{
    // A released entity never signals again, so its record can go; zombies keep theirs.
    if (states.size() < _pruneAt) return;
    std::erase_if(states, [](const auto& entry) { return entry.first.expired(); });
    // The next sweep waits until the map has about doubled: with 100 survivors it runs at 264
    // records.
    _pruneAt = states.size() * 2 + 64;
}

void PointAt::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (!entity) return;
    pruneReleased();
    FrameData& r = states[entity];
    // Must precede the store below, since a new frame number would wipe the coordinate just
    // written.
    r.set_frame(properties::Units::frame());
    if (inputIndex == 0)
        r.x = value;
    else
        r.y = value;
    // The first coordinate of a new frame stops here; the second goes on to turn the entity.
    if (!r.get_ready()) return;
    const int px = r.x;
    const int py = r.y;
    makeKinematic(*entity, "Make static body kinematic so it can rotate to PointAt");
    const math::Vector2D o = entity->get_origin();
    const double a = std::atan2(static_cast<double>(py) - o.y, static_cast<double>(px) - o.x);
    int deg = properties::Units::toInt(a / std::numbers::pi * 180);
    auto* e = entityOf(entity);
    const int cur = e ? e->get_rot() : 0;
    // Picks the equivalent angle nearest the current one. From 170 to a computed -170 the
    // difference is 340, so the target becomes 190 and the entity turns 20 degrees instead of 340.
    if (cur - deg > 180 || cur - deg < -180) deg = cur < 0 ? deg - 360 : deg + 360;
    if (e) e->rotate(deg, false, true);
    evaluateOutputs(entity, deg, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> PointAt::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<PointAt>::create(*this, "components-point-at");
}

} // namespace logic::components

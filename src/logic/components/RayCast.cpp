/*
 * Keeps an optional ray per entity and casts it through the level's simulator on request. Inputs 0
 * and 1 only write the entity's record, while input 2 reads it and answers on output 0 for a hit
 * or output 1 for a miss. Records are keyed by weak pointers, so reset also sweeps out those of
 * released entities.
 */
#include "logic/components/RayCast.h"

#include "app/Grid.h"
#include "core/IEntity.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/properties/Units.h"
#include "platform/runtime/Log.h"
#include "sim/ISim.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace logic::components {

void RayCast::construct(IBehaviorHost& host, const Value* data)
{
    // Settings return to their defaults and old records go before the saved values are loaded over
    // them.
    targetClassId = 0;
    direction = 0;
    length = 32;
    entities.clear();
    declare("RayCast", {"angle", "length", "cast"}, {"hit", "miss"}, {false, false, true}, "arrow_out.png");
    initDeclared(host, data);
    serializable(
        data,
        {SavedKey::integer<RayCast>(
             "targetClassId", [](const RayCast& n) { return n.targetClassId; },
             [](RayCast& n, int v) { n.targetClassId = v; }),
         SavedKey::integer<RayCast>(
             "direction", [](const RayCast& n) { return n.direction; }, [](RayCast& n, int v) { n.direction = v; }),
         SavedKey::integer<RayCast>(
             "length", [](const RayCast& n) { return n.length; }, [](RayCast& n, int v) { n.length = v; })});
    registerForReset();
}

void RayCast::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    if (!entity) return;
    auto at = entities.find(entity);
    // An entity without a record starts from the node's settings as they are now.
    State s = at != entities.end() ? at->second : State{direction, length};
    if (inputIndex < 2) {
        if (inputIndex == 0)
            s.direction = value;
        else if (inputIndex == 1)
            s.length = value;
        // Stores both values even though one changed. With node settings 0 and 32, an angle of 90
        // records {90, 32}; from then on this entity no longer follows changes to the node's
        // length.
        entities[entity] = s;
        // Setting inputs send nothing on; only a cast produces an output.
        return;
    }
    const math::Vector2D origin = entity->get_fastOrigin();
    const math::Vector2D layer = properties::Units::layerOffset();
    // The ray starts at the entity's position shifted by the layer offset, while the distance
    // further down uses the unshifted positions of both entities.
    const math::Vector2D start(origin.x + layer.x, origin.y + layer.y);
    // Degrees become radians for the unit direction: 90 gives (0, 1), which is down on the screen.
    const double d = s.direction * std::numbers::pi / 180;
    const math::Vector2D dir(std::cos(d), std::sin(d));
    std::shared_ptr<core::IEntity> hit;
    std::shared_ptr<sim::ISim> sim;
    if (game::World::exists())
        if (const auto& level = game::World::get_instance()->get_currentLevel()) sim = level->simulator;
    if (sim)
        hit = sim->raycast2(start, dir, s.length, targetClassId, entity->get_id());
    else
        QLOG("RayCast: no physics world to cast in");
    // A missing world, level or simulator leaves hit empty and so counts as a miss.
    if (!hit) {
        evaluateOutputs(entity, value, 1);
        return;
    }
    const math::Vector2D there = hit->get_fastOrigin();
    const math::Vector2D here = entity->get_fastOrigin();
    // Measures position to position, not to the point where the ray meets the body: entities at
    // (0, 0) and (30, 40) give 50. The result can therefore exceed the ray's length.
    const double distance = std::hypot(there.x - here.x, there.y - here.y);
    evaluateOutputs(entity, properties::Units::toInt(distance), 0);
}

void RayCast::reset(bool flag)
{
    // Entities are gathered first because resetEntity erases from the map being walked; the strong
    // pointers keep them alive until their turn.
    std::vector<std::shared_ptr<core::IEntity>> resettable;
    for (auto it = entities.begin(); it != entities.end();) {
        auto held = it->first.lock();
        if (!held) {
            // Erasing yields the next position, so this branch must not advance the iterator
            // again.
            it = entities.erase(it);
            continue;
        }
        if (held->get_canReset()) resettable.push_back(std::move(held));
        ++it;
    }
    for (const auto& e : resettable) resetEntity(*e);
}

void RayCast::resetEntity(core::IEntity& entity)
{
    for (auto it = entities.begin(); it != entities.end(); ++it) {
        // Only a plain reference is at hand, not the pointer the map is ordered by, so the record
        // is found by address in a linear search.
        if (it->first.lock().get() == &entity) {
            entities.erase(it);
            // The erased iterator is no longer valid, so the loop must end here.
            return;
        }
    }
}

void RayCast::cleanup()
{
    Node::cleanup();
    app::Grid::rayCastIndicator(0, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> RayCast::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<RayCast>::create(*this, "components-raycast");
}

} // namespace logic::components

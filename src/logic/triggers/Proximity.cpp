/*
 * Finds targets near a polled entity and sends their position. Control runs through reset, trigger
 * and evaluate: reset empties the target list and subscribes to spawn and despawn events of the
 * target class and its derived classes, the next trigger scans the level once to fill the list,
 * and the events keep it current after that. trigger leaves its choice in targetObject, and
 * evaluate reads it from there, so the two must be changed together. The triggered table holds the
 * entities that a once node has already reported, while the frame of the last report is kept on
 * the entity itself.
 */
#include "logic/triggers/Proximity.h"

#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/NodeStates.h"
#include "logic/SavedKey.h"
#include "logic/triggers/Game.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <cmath>

namespace logic::triggers {

namespace {
// Gives null both when there is no world and when the id belongs to something other than an entity
// class, so callers need a single test.
std::shared_ptr<core::EntityClass> libraryClass(int id)
{
    auto* world = Game::world();
    return world ? std::dynamic_pointer_cast<core::EntityClass>(world->library.byId(id)) : nullptr;
}
} // namespace

void Proximity::construct(IBehaviorHost& host, const Value* data)
{
    triggered.clear();
    targetEntityList.clear();
    targetsGathered = false;
    once = true;
    firstObject = true;
    threshold = 32;
    name = "Proximity";
    outputNames = {"x", "y"};
    iconName = "proximity.png";
    initNode(host, data, 0, 2);
    isTrigger = true;
    serializable(
        data,
        {SavedKey::integer<Proximity>(
             "targetEntityId", [](const Proximity& n) { return n._targetEntityId; },
             [](Proximity& n, int v) { n.set_targetEntityId(v); }),
         SavedKey::integer<Proximity>(
             "threshold", [](const Proximity& n) { return n.threshold; }, [](Proximity& n, int v) { n.threshold = v; }),
         SavedKey::boolean<Proximity>(
             "once", [](const Proximity& n) { return n.once; }, [](Proximity& n, bool v) { n.once = v; }),
         SavedKey::integer<Proximity>(
             "targetClassId", [](const Proximity& n) { return n._targetClassId; },
             [](Proximity& n, int v) { n.set_targetClassId(v); }),
         SavedKey::boolean<Proximity>(
             "nearestOnly", [](const Proximity& n) { return n.nearestOnly; },
             [](Proximity& n, bool v) { n.nearestOnly = v; }),
         SavedKey::integer<Proximity>(
             "delay", [](const Proximity& n) { return n.delay; }, [](Proximity& n, int v) { n.delay = v; }),
         SavedKey::boolean<Proximity>(
             "firstObject", [](const Proximity& n) { return n.firstObject; },
             [](Proximity& n, bool v) { n.firstObject = v; }),
         SavedKey::boolean<Proximity>(
             "allObjects", [](const Proximity& n) { return n.allObjects; },
             [](Proximity& n, bool v) { n.allObjects = v; })});
    registerForReset();
    updateStatus();
    // With all three modes off, trigger would measure distances and never report, so one mode is
    // forced on.
    if (!firstObject && !nearestOnly && !allObjects) {
        QLOG("Missing Prox state - default to firstObject");
        firstObject = true;
    }
}

int Proximity::set_targetClassId(int v)
{
    // trigger prefers an entity id of 1 or more over the class, so the id must go back to 0 for
    // the class to count.
    _targetEntityId = 0;
    _targetClassId = v;
    updateStatus();
    return v;
}

// The class id is kept, and an id below 1 makes it the target again. Targets already gathered stay
// in the list until the next reset.
int Proximity::set_targetEntityId(int v)
{
    _targetEntityId = v;
    updateStatus();
    return v;
}

void Proximity::updateStatus()
{
    // An id that names no class leaves the previous status text in place.
    if (auto cls = libraryClass(_targetClassId)) set_status(cls->get_name());
}

void Proximity::unlistenOnClasses()
{
    for (const auto& weak : _listenedClasses)
        if (auto cls = weak.lock()) {
            // The event type, object and method must match those given to addEventListener in
            // reset. A class that has already been destroyed fails the lock and is skipped.
            cls->removeEventListener(events::SpawnEvent::SPAWNED, this, &Proximity::spawnHandler);
            cls->removeEventListener(events::DespawnEvent::DESPAWNED, this, &Proximity::despawnHandler);
        }
    _listenedClasses.clear();
}

void Proximity::reset(bool flag)
{
    targetEntityList.clear();
    triggered.clear();
    // Makes the next trigger scan the level again.
    targetsGathered = false;
    targetObject.reset();
    // A node being deleted listens to nothing again.
    if (_releasing) return;
    auto* world = Game::world();
    // A single entity target needs no subscriptions, because it is looked up by id in the level
    // scan.
    if (!world || !libraryClass(_targetClassId) || _targetEntityId >= 1) return;
    // Dropping the old subscriptions first keeps repeated resets from registering the same
    // handlers twice and so listing each spawned entity twice.
    unlistenOnClasses();
    for (const auto& c : world->library.get_allFG()) {
        auto cls = std::dynamic_pointer_cast<core::EntityClass>(c);
        if (!cls || (cls->get_id() != _targetClassId && !cls->inheritsFrom(_targetClassId))) continue;
        cls->addEventListener(events::SpawnEvent::SPAWNED, this, &Proximity::spawnHandler);
        cls->addEventListener(events::DespawnEvent::DESPAWNED, this, &Proximity::despawnHandler);
        _listenedClasses.push_back(cls);
    }
}

void Proximity::resetEntity(core::IEntity& entity)
{
    // Forgetting the entity lets a once node report it again.
    triggered.erase(entity);
}

void Proximity::cleanup()
{
    // Set before anything else, so that a reset arriving from here on stops before it subscribes
    // again.
    _releasing = true;
    unlistenOnClasses();
    Node::cleanup();
}

void Proximity::spawnHandler(platform::events::Event& event)
{
    auto* spawn = dynamic_cast<events::SpawnEvent*>(&event);
    if (spawn && spawn->entity) targetEntityList.push_back(spawn->entity);
}

void Proximity::despawnHandler(platform::events::Event& event)
{
    auto* despawn = dynamic_cast<events::DespawnEvent*>(&event);
    // The null test matters for the search below: an expired list entry locks to null and would
    // otherwise compare equal to a missing entity.
    if (!despawn || !despawn->entity) return;
    auto at = std::find_if(targetEntityList.begin(), targetEntityList.end(),
                           [&](const std::weak_ptr<core::IEntity>& w) { return w.lock() == despawn->entity; });
    if (at != targetEntityList.end()) targetEntityList.erase(at);
}

void Proximity::trigger(const EntityPtr& entity, double time)
{
    // Clears the choice of the previous poll, so the check after the loop can't report a stale
    // target.
    targetObject.reset();
    if (once && triggered.contains(entity)) return;
    auto* states = dynamic_cast<core::Entity*>(entity.get());
    // With a delay of 10 and a last report at frame 100, frame 109 is refused (9 < 10) and frame
    // 110 passes. The delay plays no part when once is on.
    if (!once && delay > 0 && states && Game::frame() - states->get_nodeStates().lastProximityFrame < delay) return;
    if (!targetsGathered) {
        if (auto* level = Game::level()) {
            for (const auto& [key, e] : level->entities) {
                const auto* cls = e->get_entityClass();
                // An entity id of 1 or more decides alone; otherwise the class itself or a class
                // derived from it matches.
                bool match = _targetEntityId >= 1
                                 ? e->get_id() == _targetEntityId
                                 : cls && (cls->get_id() == _targetClassId || cls->inheritsFrom(_targetClassId));
                if (match) targetEntityList.push_back(e);
            }
        }
        targetsGathered = true;
    }
    double nearest = 999999.0;
    // Integer division: a grid size of 32 gives 16, so a threshold of 32 accepts origins less than
    // 48 apart.
    const int half = app::Grid::get_size() / 2;
    const math::Vector2D a = entity->get_fastOrigin();
    // A report may change the list (a flow that spawns or removes entities): walk a copy.
    const auto targets = targetEntityList;
    for (const auto& weak : targets) {
        auto target = weak.lock();
        if (!target) continue;
        const math::Vector2D b = target->get_fastOrigin();
        const double d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)) - half;
        // Written as a negation so that a NaN distance is rejected too.
        if (!(d < threshold)) continue;
        // The modes have a fixed precedence when several are on: firstObject, then nearestOnly,
        // then allObjects. "First" means first in the list, not closest.
        if (firstObject) {
            targetObject = target;
            evaluate(entity, 1);
            return;
        }
        if (nearestOnly) {
            if (d < nearest) {
                nearest = d;
                targetObject = target;
            }
        } else if (allObjects) {
            // The once test ran before the loop, so further targets in this same poll are still
            // evaluated after the first one has marked the entity.
            targetObject = target;
            evaluate(entity, 1);
        }
    }
    // The nearest target is known only after the whole list has been walked, hence the single
    // report here.
    if (nearestOnly && !targetObject.expired()) evaluate(entity, 1);
}

void Proximity::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    if (auto* states = dynamic_cast<core::Entity*>(entity.get()))
        states->get_nodeStates().lastProximityFrame = Game::frame();
    auto target = targetObject.lock();
    // An entity can belong to its own target class; it sends nothing about itself.
    if (target && target == entity) return;
    if (!target) {
        QLOG("Missing target object for proximity!");
        return;
    }
    if (!target->physics) {
        QLOG("Proximity target has no physics!");
        return;
    }
    Node::evaluate(entity, value, inputIndex);
    // Marked before the outputs run, so if the flow behind them resets this entity, the mark is
    // not put back afterwards.
    if (once) triggered.set(entity, true);
    const math::Vector2D pos = target->physics->get_pos();
    // Both coordinates are taken before either is sent, so "x" and "y" describe the same moment
    // even if the flow behind "x" moves the target. Fractions are cut off: 12.9 becomes 12.
    const int x = platform::runtime::NumberFormat::toInt(pos.x);
    const int y = platform::runtime::NumberFormat::toInt(pos.y);
    evaluateOutputs(entity, x, 0);
    evaluateOutputs(entity, y, 1);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Proximity::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Proximity>::create(*this, "triggers-proximity");
}

} // namespace logic::triggers

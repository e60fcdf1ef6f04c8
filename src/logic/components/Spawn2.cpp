/*
 * Turns a "spawn" input into a new entity in the running level and keeps weak records of what it
 * made, so that a reset can take it out again. The x and y inputs only change the stored spawn
 * position and return without firing the output; a later spawn input reads that position. The
 * class is found by its id, and looked up again during evaluation while the pointer is empty. Both
 * reset paths end in remove, which skips an entity that has already left play.
 */
#include "logic/components/Spawn2.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "events/DespawnEvent.h"
#include "events/SpawnEvent.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/components/PlayAccess.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "server/IMultiplayerController.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/UUID.h"

#include <algorithm>

namespace logic::components {

namespace {
constexpr int PAWN = 2;

// The running multiplayer game's controller; null in a game played alone.
std::shared_ptr<server::IMultiplayerController> multiplayer()
{
    auto* world = PlayAccess::world();
    return world ? world->multiplayer : nullptr;
}
} // namespace

void Spawn2::construct(IBehaviorHost& host, const Value* data)
{
    _entityClassId = 0;
    spawned.clear();
    name = "Spawn";
    iconName = "magic_wand_2.png";
    if (_legacy) {
        passIndices = {true};
        inputNames = {"spawn", "x", "y"};
    } else {
        passIndices = {false, false, true};
        inputNames = {"x", "y", "spawn"};
    }
    outputNames = {"out"};
    initNode(host, data, 3, 1);
    serializable(data,
                 {SavedKey::integer<Spawn2>(
                      "entityClassId", [](const Spawn2& n) { return n._entityClassId; },
                      [](Spawn2& n, int v) { n.set_entityClassId(v); }),
                  SavedKey::integer<Spawn2>(
                      "spawnX", [](const Spawn2& n) { return n.spawnX; }, [](Spawn2& n, int v) { n.spawnX = v; }),
                  SavedKey::integer<Spawn2>(
                      "spawnY", [](const Spawn2& n) { return n.spawnY; }, [](Spawn2& n, int v) { n.spawnY = v; })});
    registerForReset();
    set_active(true);
    // Must follow serializable, whose setters fill spawnX and spawnY, so that the first spawn uses
    // the saved position.
    spawnPosition = math::Vector2D(spawnX, spawnY);
}

// An id of 0 or less is refused: the former id and class stay, though the refused id is returned.
// A positive id is kept even when no class is found for it, which lets evaluate repeat the lookup
// later.
int Spawn2::set_entityClassId(int id)
{
    if (id <= 0) {
        QLOG("ERROR: attempt to set entityClassId to 0");
        return id;
    }
    _entityClassId = id;
    auto found = PlayAccess::classById(id);
    spawnClass = found;
    if (found) {
        set_status(found->get_name());
    } else {
        QLOG("WARN: no spawn class found (possibly from load order)");
        set_status(std::string("none"));
    }
    return id;
}

void Spawn2::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    EntityPtr keep = entity;
    // Runs for every input, not only for "spawn". While the id is still 0 the setter refuses it,
    // and the spawn branch below then stops at the null class.
    if (spawnClass.expired()) {
        QLOG("Attempt to fixup missing EntityClass Spawner..");
        set_entityClassId(_entityClassId);
        if (!spawnClass.expired()) QLOG("Spawn class fixup SUCCESS!");
    }
    if (inputIndex == _xInput) {
        spawnPosition.x = value;
        return;
    }
    if (inputIndex == _yInput) {
        spawnPosition.y = value;
        return;
    }
    if (inputIndex == _spawnInput) {
        auto cls = spawnClass.lock();
        if (!cls) {
            QLOG("no entity class to spawn");
            return;
        }
        auto firing = PlayAccess::entity(keep);
        // A class with this policy needs a firing entity that is a pawn and is local. A refusal
        // returns before evaluateOutputs, so nothing behind this node fires.
        if (!_legacy && cls->get_replicationPolicy() == PAWN) {
            if (!firing || !firing->get_isPawn()) {
                QLOG("ERROR: pawn class", cls->toString(),
                     " cannot be spawned by non-pawn entity:", keep ? keep->toString() : std::string("null"));
                return;
            }
            if (!firing->isMine) {
                QLOG("NOTICE: pawn class", cls->toString(), " won't be spawned by non-local pawn:", firing->toString());
                return;
            }
        }
        auto level = PlayAccess::level();
        if (!level) {
            QLOG("no level to spawn into");
            return;
        }
        int x = platform::runtime::NumberFormat::toInt(spawnPosition.x);
        int y = platform::runtime::NumberFormat::toInt(spawnPosition.y);
        if (!_legacy) QLOG("New spawn:", spawnPosition.x, ",", spawnPosition.y);
        auto made = cls->createEntity(x, y, !_legacy);
        // The id is set before the insert, the event and the notice to the other players, so all
        // of them meet the entity with its id in place.
        made->set_id(util::UUID::nextTransientId());
        level->insert(made);
        events::SpawnEvent spawnedEvent(made);
        cls->dispatchEvent(spawnedEvent);
        // Pruning comes before the push, so the new record is not tested.
        prune();
        spawned.push_back({made, level});
        // A spawned pawn belongs to the player whose pawn spawned it; the other players are told of it.
        if (!_legacy && made->get_isPawn()) {
            if (firing) made->isMine = firing->isMine;
            if (auto peers = multiplayer()) peers->dynamicPawnSpawn(made, x, y);
        }
        if (_legacy) QLOG("...new spawn created ");
    }
    // Reached after a spawn, and also for an input number that is none of the three.
    evaluateOutputs(keep, value, 0);
}

// Scans the list only once it has grown to _pruneAt, so frequent spawning does not test all
// records each time. The next limit is twice the number of survivors but at least 32: 40 survivors
// give 80, 10 give 32.
void Spawn2::prune()
{
    if (spawned.size() < _pruneAt) return;
    std::erase_if(spawned, [](const Spawned& s) {
        auto e = s.entity.lock();
        auto level = s.level.lock();
        return !e || !PlayAccess::inPlay(*e, level.get());
    });
    _pruneAt = std::max<size_t>(32, spawned.size() * 2);
}

void Spawn2::remove(const Spawned& record)
{
    // The locked pointers keep the entity and its level alive to the end of the call, even if the
    // level held the last other reference to the entity.
    auto e = record.entity.lock();
    auto level = record.level.lock();
    // Gone with its level, destroyed or released since: it has left play already.
    if (!e || !PlayAccess::inPlay(*e, level.get())) return;
    auto cls = e->get_entityClassPtr();
    level->removeEntity(e);
    // Out of the replication tables too, so that no state reads it and later players get no spawn of it.
    if (auto peers = multiplayer()) peers->cleanupNetworking(e);
    events::DespawnEvent despawned(e);
    cls->dispatchEvent(despawned);
    if (_legacy)
        e->reset(false);
    else
        e->cleanup();
}

void Spawn2::reset(bool)
{
    if (!_legacy) QLOG("spawn reset");
    // Each record is copied and popped before remove runs, so a despawn listener that comes back
    // to this node no longer finds it. Testing for empty also picks up records added meanwhile.
    while (!spawned.empty()) {
        Spawned last = spawned.back();
        spawned.pop_back();
        if (!_legacy)
            if (auto e = last.entity.lock()) QLOG("RESET SPAWNED:", e->toString());
        remove(last);
    }
    _pruneAt = 32;
    spawnPosition = math::Vector2D(spawnX, spawnY);
}

void Spawn2::resetEntity(core::IEntity& entity)
{
    if (!entity.get_entityClass()) return;
    // An expired record locks to null and so cannot match the address of a live entity.
    auto it = std::find_if(spawned.begin(), spawned.end(),
                           [&](const Spawned& s) { return s.entity.lock().get() == &entity; });
    if (it == spawned.end()) {
        if (!_legacy) QLOG("Ignore spawn reset for non-spawned entity");
        return;
    }
    // Copied first, because the erase ends the life of the record the iterator points to.
    Spawned record = *it;
    spawned.erase(it);
    remove(record);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Spawn2::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Spawn2>::create(*this, "components-spawn");
}

} // namespace logic::components

#pragma once
// Creates an entity of a chosen class in the running level on "spawn", centred on the node's spawn position
// (a point of the level that "x" and "y" set, shared by every entity running the graph). Spawned entities get
// transient ids; a reset takes those still in play out of their level again, newest first, and puts the spawn
// position back to the saved one. Pawn classes are spawned only by the local player's pawns.

#include "logic/Node.h"
#include "math/Vector2D.h"

#include <memory>
#include <vector>

namespace core {
class Entity;
class EntityClass;
} // namespace core
namespace game {
class Level;
}

namespace logic::components {

class Spawn2 : public Node {
public:
    // What the node made and where it put it; neither is kept alive by the node.
    struct Spawned {
        std::weak_ptr<core::Entity> entity;
        std::weak_ptr<game::Level> level;
    };

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    int get_entityClassId() const { return _entityClassId; }
    int set_entityClassId(int id);
    // The spawned entities that may still be in play, oldest first.
    const std::vector<Spawned>& get_spawned() const { return spawned; }

    int spawnX = 0;
    int spawnY = 0;
    std::weak_ptr<core::EntityClass> spawnClass;
    math::Vector2D spawnPosition;

protected:
    // The older node type: its own input order, no centring, no pawn checks, and a reset entity is reset
    // rather than released.
    bool _legacy = false;
    int _xInput = 0;
    int _yInput = 1;
    int _spawnInput = 2;

private:
    void spawn(const EntityPtr& firing);
    // Takes a spawned entity out of its level, once, when it is still in play there.
    void remove(const Spawned& record);
    void prune();

    int _entityClassId = 0;
    std::vector<Spawned> spawned;
    size_t _pruneAt = 32;
};

} // namespace logic::components

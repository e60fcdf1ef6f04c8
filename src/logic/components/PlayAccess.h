#pragma once
// The running game as the component nodes reach it: the world when one exists (a node never makes one), its
// current level, its classes by id, and an entity of the graph as the entity package's own type.

#include "logic/Node.h"

#include <memory>
#include <string>

namespace core {
class Entity;
class EntityClass;
class IEntityClass;
} // namespace core
namespace game {
class Level;
class World;
} // namespace game

namespace logic::components {

class PlayAccess {
public:
    // Null while no world exists.
    static game::World* world();
    // The world's current level; null without a world or level.
    static std::shared_ptr<game::Level> level();
    // The class of that id in the world's library; null without a world or such a class (the library logs).
    static std::shared_ptr<core::EntityClass> classById(int id);
    // The entity as a placed object of the entity package; null for anything else.
    static std::shared_ptr<core::Entity> entity(const EntityPtr& e);
    // "name (id)" of a class for log lines, "null" without one.
    static std::string classText(const core::IEntityClass* c);
    // Whether the entity still plays in the level: not released, filed in one of the level's entity maps.
    static bool inPlay(const core::Entity& e, const game::Level* level);
};

} // namespace logic::components

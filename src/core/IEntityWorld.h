#pragma once
// What entities, entity classes and particle emitters need of the open game, beyond game::IWorld. World
// implements it beside IWorld; callers find it with a dynamic_cast of game::IWorld::get_current().

#include <memory>

namespace core {

class EntityClass;

class IEntityWorld {
public:
    virtual ~IEntityWorld() = default;

    // The game's stored format; below 2 saved cells carry the legacy offsets.
    virtual int get_quarvelVersion() const = 0;
    // The library's class of that id, or null (the library holds it).
    virtual std::shared_ptr<EntityClass> classById(int id) const = 0;
};

} // namespace core

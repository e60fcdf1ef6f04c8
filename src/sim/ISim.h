#pragma once
// A level's way to its physics world, in the world's slot order. The one implementation, NapeSim, is also a
// display sprite (its debug drawing): a level that shows it casts to platform::display::DisplayObject.

#include "math/Vector2D.h"

#include <memory>

namespace core {
class IEntity;
class IParticle;
class IPhysics;
} // namespace core

namespace sim {

class ISim {
public:
    virtual ~ISim() = default;

    // Builds the body of the particle's entity, as addBody does.
    virtual void addParticle(const std::shared_ptr<core::IParticle>& particle, bool collides = true,
                             bool solid = true) = 0;
    // Builds the entity's body from its class settings and image and puts it into this world's space. The
    // entity's physics must already hold a NapePhysics; the body is stored there.
    virtual void addBody(const std::shared_ptr<core::IEntity>& entity, bool collides = true, bool solid = true) = 0;
    // Answers no entity, whatever it is given.
    virtual std::shared_ptr<core::IEntity> raycast(const math::Vector2D& from, const math::Vector2D& to, int value) = 0;
    // The entity a ray reaches within `length` pixels, skipping the caster's own body; with a targetClassId
    // other than 0 only entities of that class or of a class inheriting from it. Null for a miss.
    virtual std::shared_ptr<core::IEntity> raycast2(const math::Vector2D& origin, const math::Vector2D& direction,
                                                    int length, int targetClassId, int casterId) = 0;
    // Removes every body.
    virtual void cleanup() = 0;
    // Takes one entity's body out of the space; the body and its body object stay as they are.
    virtual void destroyPhysics(core::IPhysics* physics) = 0;
    // One fixed step of 1/30 s.
    virtual void update() = 0;
    // Redraws the debug drawing.
    virtual void render() = 0;
};

} // namespace sim

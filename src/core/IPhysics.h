#pragma once
// An entity's way to its rigid body: positions in world pixels (y down), rotations in whole degrees,
// velocities and impulses in the engine's units divided by the body's force scale. The one implementation is
// sim::NapePhysics; code that needs the engine body itself uses its `body` field.
//
// The four fields are read and written by name by the entity, the particle emitter and the network code.

#include "math/Vector2D.h"

#include <memory>
#include <optional>

namespace platform::display {
class DisplayObject;
}
namespace platform::physics {
class CbType;
}

namespace core {

class IPhysics {
public:
    virtual ~IPhysics() = default;

    // Places a display object at the body position.
    virtual void updateImageContainer(platform::display::DisplayObject& container) = 0;
    // Degrees, not normalised (two full turns read 720).
    virtual int get_rot() = 0;
    virtual int set_rot(int v) = 0;
    // Moves the body at once; `zeroVelocity` also stops it.
    virtual void moveTo(double x, double y, bool zeroVelocity = false) = 0;
    // One decay step of networkError.
    virtual void updateNetworkError() = 0;
    virtual bool hasNetworkError() = 0;
    // A state reported by a peer: whole pixels, whole degrees, velocities in this interface's units.
    virtual void applyState(double x, double y, int rot, double vx, double vy) = 0;
    // The position filtered to steps of at least one pixel per axis. The vector is the body object's own and
    // is overwritten by later calls; copy it to keep it.
    virtual const math::Vector2D& get_pos() = 0;
    // The raw position, in the body object's own vector.
    virtual const math::Vector2D& get_fastPos() = 0;
    // Rescales the shapes to the absolute factors given; true when the shapes changed.
    virtual bool scale(double sx, double sy) = 0;
    // Inactive or asleep.
    virtual bool get_sleeping() = 0;
    virtual void applyForce(double fx, double fy) = 0;
    virtual void applyImpulse(double ix, double iy) = 0;
    virtual bool set_bullet(bool v) = 0;
    virtual void getLinearVelocity(math::Vector2D& out) = 0;
    // What a peer is sent of the body, in one call for the state tick's every entity: get_pos into (x, y),
    // getLinearVelocity into (velocityX, velocityY) and get_rot into `rot`. False, reading nothing, while
    // get_sleeping, unless `evenAsleep`.
    virtual bool readState(double& x, double& y, double& velocityX, double& velocityY, int& rot, bool evenAsleep)
    {
        if (!evenAsleep && get_sleeping()) return false;
        const math::Vector2D& pos = get_pos();
        x = pos.x;
        y = pos.y;
        math::Vector2D velocity(velocityX, velocityY);
        getLinearVelocity(velocity);
        velocityX = velocity.x;
        velocityY = velocity.y;
        rot = get_rot();
        return true;
    }
    virtual double set_velocityX(double v) = 0;
    virtual double set_velocityY(double v) = 0;
    // Back to initialPosition, at rest, active.
    virtual void reset() = 0;
    // Membership of the current level's space.
    virtual bool set_active(bool v) = 0;
    virtual bool get_active() = 0;
    // Drops the body object's references; taking the body out of its space is the physics world's.
    virtual void cleanup() = 0;
    // Adds a collision tag to the body (a watched entity's own, from the collision listener registry); false
    // without a body or when the body has it already.
    virtual bool addCbType(const std::shared_ptr<platform::physics::CbType>& type) { return false; }

    // Position error still to be blended out, pixels; (0, 0) means none.
    math::Vector2D networkError;
    // Set for capsule bodies before the body is built: get_rot then reports the last set_rot.
    bool compoundShape = false;
    // Degrees the entity adds to its drawn rotation (0, 90, 180, 270 for a class facing right, down, left, up).
    int rotOffset = 0;
    // Where reset puts the body, pixels; none after cleanup.
    std::optional<math::Vector2D> initialPosition;
};

} // namespace core

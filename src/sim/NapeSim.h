#pragma once
// The physics world of one level: a display sprite (its debug drawing) over one space of the physics layer,
// with gravity from the open game, a world drag shared by every new world, a fixed 1/30 s step per processed
// frame, the bodies built from entity-class settings, and ray casts. The level owns it; it owns its space,
// debug drawing, frictionless material, ray and result list, but not the entities of its bodies.

#include "platform/display/Sprite.h"
#include "platform/physics/Ray.h"
#include "platform/physics/RayResultList.h"
#include "sim/ISim.h"

#include <memory>
#include <vector>

namespace core {
class IEntityClass;
}
namespace platform::physics {
class Body;
class CbType;
class Material;
class Shape;
class ShapeDebug;
class Space;
} // namespace platform::physics

namespace sim {

class NapeSim : public platform::display::Sprite, public ISim {
public:
    // Game gravity to engine gravity, restitution to elasticity, and user drag to engine drag.
    static constexpr int GRAVITY_FACTOR = 30;
    static constexpr double BOUNCE_FACTOR = 2.05;
    static constexpr double DRAG_FACTOR = 10.0;
    // One step, seconds.
    static constexpr double STEP = 1.0 / 30;

    static std::shared_ptr<NapeSim> create();
    NapeSim();
    ~NapeSim() override;

    // The user-facing world drag (0 to 600); setting it also retunes the current level's world.
    static double get_drag() { return _drag * DRAG_FACTOR; }
    static double set_drag(double value);
    // The tag every colliding body carries.
    static const std::shared_ptr<platform::physics::CbType>& get_collisionAny();

    void addParticle(const std::shared_ptr<core::IParticle>& particle, bool collides = true,
                     bool solid = true) override;
    void addBody(const std::shared_ptr<core::IEntity>& entity, bool collides = true, bool solid = true) override;
    std::shared_ptr<core::IEntity> raycast(const math::Vector2D& from, const math::Vector2D& to, int value) override;
    std::shared_ptr<core::IEntity> raycast2(const math::Vector2D& origin, const math::Vector2D& direction, int length,
                                            int targetClassId, int casterId) override;
    void cleanup() override;
    void destroyPhysics(core::IPhysics* physics) override;
    void update() override;
    void render() override;
    // Logs every body with its entity, and every listener.
    void debugDump() const;

    std::shared_ptr<platform::physics::Space> space;
    std::shared_ptr<platform::physics::ShapeDebug> debug;
    // Elasticity 0, no friction, density 0.2: the top circle and middle of a capsule.
    std::shared_ptr<platform::physics::Material> emptySLickMat;
    platform::physics::Ray ray;
    platform::physics::RayResultList rayResultList;

private:
    // The engine world drag; every new world starts from it.
    static inline double _drag = 0.015;

    void init();
    // The class material from its settings, with values the engine cannot take repaired (logged).
    std::shared_ptr<platform::physics::Material> classMaterial(const core::IEntity& entity) const;
    // The convex pieces of the image's outline on a new body, aligned with the entity; throws the engine's error.
    std::shared_ptr<platform::physics::Body> outlineBody(const core::IEntity& entity,
                                                         const std::shared_ptr<platform::physics::Material>& material,
                                                         bool solid) const;
    void buildBody(const std::shared_ptr<core::IEntity>& entity, bool collides, bool solid);
    static void addCollisionTypes(platform::physics::Body& body, const core::IEntity& entity);
};

} // namespace sim

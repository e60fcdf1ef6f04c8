#pragma once
// A rigid body: a position in world pixels (y down), a rotation in radians (positive turns clockwise on
// screen), velocities in pixels and radians per second, and the shapes it is made of. Bodies are shared
// objects: a space holds the bodies in it, the program holds the rest; the link to the space is plain.
//
// A dynamic body without shapes has mass 0: it counts as in its space but stays out of the engine until it
// gains a shape, since the engine cannot integrate a body without mass.

#include "platform/physics/AABB.h"
#include "platform/physics/BodyType.h"
#include "platform/physics/CbTypeList.h"
#include "platform/physics/Material.h"
#include "platform/physics/Shape.h"
#include "platform/physics/Vec2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct cpBody;

namespace platform::physics {

class Space;

// What the program hangs on a body: the entity that owns it, not owned by the body.
struct BodyUserData {
    std::weak_ptr<void> entity;
};

class Body : public std::enable_shared_from_this<Body> {
public:
    static std::shared_ptr<Body> create(BodyType type = BodyType::DYNAMIC, Vec2 position = Vec2());
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // Creation order: a body made earlier has a smaller id.
    std::uint64_t id() const { return _id; }

    BodyType type() const { return _type; }
    void setType(BodyType type);
    bool isStatic() const { return _type == BodyType::STATIC; }
    bool isDynamic() const { return _type == BodyType::DYNAMIC; }
    bool isKinematic() const { return _type == BodyType::KINEMATIC; }

    // Setters refuse NaN or infinite components and moving (or giving a velocity to) a static body inside a
    // space, which must be made kinematic first: the call is logged and skipped (see runtime::Refusal).
    Vec2 position() const;
    void setPosition(Vec2 position);
    Vec2 velocity() const;
    void setVelocity(Vec2 velocity);
    double rotation() const;
    void setRotation(double radians);
    double angularVel() const;
    void setAngularVel(double radiansPerSecond);
    // Force in mass x pixels / s^2 acting during the next step only (cleared by the step).
    Vec2 force() const;
    void applyForce(Vec2 force);

    // False: contacts never rotate the body (its inertia is infinite); set velocities still turn it.
    bool allowRotation() const { return _allowRotation; }
    void setAllowRotation(bool allow);

    // The mass gravity acts on; by default the body's mass. 0 makes the body ignore gravity while it keeps
    // its full mass in contacts.
    double gravMass() const;
    void setGravMass(double mass);
    void resetGravMass() { _gravMass.reset(); }

    // Kept for the program; there is no continuous collision detection (fast bodies may tunnel).
    bool isBullet() const { return _bullet; }
    void setBullet(bool on) { _bullet = on; }

    // True when the engine put the body to sleep; false outside a space.
    bool isSleeping() const;

    // position, velocity, rotation and isSleeping read together, for a caller that reads them of many bodies.
    struct Motion {
        Vec2 position;
        Vec2 velocity;
        double rotation = 0;
        bool sleeping = false;
    };
    Motion motion() const;

    // Mass from the shapes (area x density), whatever the type; 0 without shapes.
    double mass() const;
    // Moment of inertia about the centre of mass; infinite when rotation is not allowed.
    double inertia() const;

    // An impulse (mass x pixels / s) at the world point `pos`, or at the centre of mass. Ignored by static
    // and kinematic bodies and by a body without mass. A sleeping body wakes unless `sleepable`.
    void applyImpulse(Vec2 impulse, const Vec2* pos = nullptr, bool sleepable = false);

    // Space membership: setting a space adds the body (moving it from another space), null removes it.
    Space* space() const { return _space; }
    void setSpace(Space* space);

    // Shapes in the order they were added. Adding a shape that belongs to another body moves it.
    const std::vector<std::shared_ptr<Shape>>& shapes() const { return _shapes; }
    void addShape(const std::shared_ptr<Shape>& shape);
    void removeShape(const std::shared_ptr<Shape>& shape);

    CbTypeList& cbTypes() { return _cbTypes; }
    const CbTypeList& cbTypes() const { return _cbTypes; }
    BodyUserData& userData() { return _userData; }
    const BodyUserData& userData() const { return _userData; }

    // World bounds of all shapes; refused for a body without shapes (an empty box at its position).
    AABB bounds() const;
    void translateShapes(Vec2 offset);
    void rotateShapes(double radians);
    // Relative to the present size; circles only with |sx| == |sy|. Checked for every shape before any
    // changes, so a refused call leaves the body as it was.
    void scaleShapes(double sx, double sy);
    void setShapeMaterials(const std::shared_ptr<Material>& material);

    std::string toString() const;

    // Engine side, for the space and the shapes.
    cpBody* engineBody() const { return _cp; }
    bool isInEngine() const { return _inEngine; }

private:
    friend class Shape;
    friend class Space;
    friend class CbTypeList;
    friend struct EngineCallbacks;
    Body(BodyType type, Vec2 position);

    void shapeLeaving(Shape* shape);
    void shapesChanged();
    void tagsChanged();
    // Which shapes the engine may pair this body's shapes with (see Space: pairs nobody can hear).
    void refreshFilters();
    bool writeFilters();
    void wakeOverlaps();
    void applyRotationLock();
    bool wantsEngine() const;
    void syncEngine();
    void joinEngine();
    void leaveEngine();
    void requireMovable(const char* what) const;

    std::uint64_t _id;
    cpBody* _cp;
    BodyType _type;
    Space* _space = nullptr;
    bool _inEngine = false;
    bool _allowRotation = true;
    bool _bullet = false;
    std::optional<double> _gravMass;
    std::vector<std::shared_ptr<Shape>> _shapes;
    // The bodies this one has an interacting pair with in its space, in the order the pairs began: taking a
    // body out ends its own pairs without walking every pair of the space.
    std::vector<Body*> _pairPartners;
    CbTypeList _cbTypes{this};
    BodyUserData _userData;
};

} // namespace platform::physics

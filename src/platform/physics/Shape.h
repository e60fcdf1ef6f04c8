#pragma once
// Base of the collision shapes a body is made of. The shape keeps its own geometry in body-local pixels and
// owns the engine shapes that realise it (one for a circle or a convex polygon, several for a concave one),
// which exist while the shape belongs to a body. A body holds its shapes; the shape's link back is plain.

#include "platform/physics/AABB.h"
#include "platform/physics/Material.h"
#include "platform/physics/Vec2.h"

#include <memory>
#include <string>
#include <vector>

struct cpShape;
struct cpBody;

namespace platform::physics {

class Body;
class Space;

enum class ShapeKind { CIRCLE, POLYGON };

class Shape : public std::enable_shared_from_this<Shape> {
public:
    virtual ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    ShapeKind kind() const { return _kind; }
    bool isCircle() const { return _kind == ShapeKind::CIRCLE; }
    bool isPolygon() const { return _kind == ShapeKind::POLYGON; }

    // The body the shape belongs to, or null.
    Body* body() const { return _body; }

    const std::shared_ptr<Material>& material() const { return _material; }
    // A null material is refused (logged, nothing changes).
    void setMaterial(const std::shared_ptr<Material>& material);

    // A sensor reports overlaps to listeners and exerts no contact force.
    bool sensorEnabled() const { return _sensor; }
    void setSensorEnabled(bool on);

    // Area in square pixels; the shape's mass is area x material density.
    virtual double area() const = 0;
    // Centre of mass in body-local pixels.
    virtual Vec2 localCOM() const = 0;
    // Moves the shape so that its centre of mass lies at `com` (body-local).
    void setLocalCOM(Vec2 com);
    // World bounds when the shape belongs to a body (at the body's current position and rotation), else
    // local bounds.
    AABB bounds() const;

    // Geometry changes in body-local coordinates; mass and inertia of the body are re-derived. Scaling a
    // circle needs equal factors; factors must be non-zero. Bad values are refused (logged, skipped).
    void translate(Vec2 offset);
    void scale(double sx, double sy);
    void rotate(double radians);

    virtual std::string toString() const = 0;

    // Engine shapes (valid while the shape belongs to a body).
    const std::vector<cpShape*>& engineShapes() const { return _parts; }

protected:
    Shape(ShapeKind kind, std::shared_ptr<Material> material);

    // Creates the engine shapes on `body` from the current geometry.
    virtual void buildParts(cpBody* body, std::vector<cpShape*>& out) const = 0;
    // Writes the current geometry into the existing engine shapes.
    virtual void updateParts() = 0;
    virtual void transformLocal(double a, double b, double c, double d, Vec2 offset) = 0;
    virtual void checkScale(double sx, double sy) const { }
    virtual AABB localBounds() const = 0;

    std::vector<cpShape*> _parts;

private:
    friend class Body;
    friend class Material;
    void attach(Body* body);
    void detach();
    void applyDensity();
    void materialDensityChanged();
    void geometryChanged();

    ShapeKind _kind;
    Body* _body = nullptr;
    std::shared_ptr<Material> _material;
    bool _sensor = false;
};

} // namespace platform::physics

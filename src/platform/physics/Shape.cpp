/*
 * Ties a shape's own geometry to its engine shapes, its material and its body. Attaching builds
 * the engine shapes and detaching frees them; in between, a change of geometry or density is
 * written to them first and reported to the body last. Without a body, changes touch only the
 * stored geometry, from which a later attach builds.
 */
#include "platform/physics/Shape.h"

#include "platform/physics/Body.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Refusal.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::physics {

Shape::Shape(ShapeKind kind, std::shared_ptr<Material> material) : _kind(kind), _material(std::move(material))
{
    if (!_material) _material = Material::createDefault();
    _material->addUser(this);
}

// Leaves the body first, then the material's user list, which would otherwise keep a dangling
// pointer.
Shape::~Shape()
{
    detach();
    _material->removeUser(this);
}

void Shape::setMaterial(const std::shared_ptr<Material>& material)
{
    if (!material) {
        QLOG("ERROR: a shape's material cannot be null; the shape keeps its material");
        return;
    }
    if (material == _material) return;
    _material->removeUser(this);
    _material = material;
    _material->addUser(this);
    // The new material may have another density, so the masses are derived again.
    materialDensityChanged();
}

void Shape::setSensorEnabled(bool on)
{
    if (on == _sensor) return;
    _sensor = on;
    for (cpShape* part : _parts) cpShapeSetSensor(part, on);
    if (_body) _body->refreshFilters();
}

void Shape::setLocalCOM(Vec2 com)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(com, "Shape::localCOM");
        Vec2::requireFinite(com, "Shape::localCOM");
        // With the centre at (3, 1), a target of (0, 0) moves the shape by (-3, -1).
        translate(com - localCOM());
    });
}

AABB Shape::bounds() const
{
    if (_parts.empty()) return localBounds();
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (cpShape* part : _parts) {
        // Recomputes the box from the body's current transform, so a body moved since the last
        // step is still measured correctly.
        cpBB bb = cpShapeCacheBB(part);
        minX = std::min(minX, bb.l);
        // The engine's b is the smaller y, which is the upper edge on a y-down screen.
        minY = std::min(minY, bb.b);
        maxX = std::max(maxX, bb.r);
        maxY = std::max(maxY, bb.t);
    }
    return AABB(minX, minY, maxX - minX, maxY - minY);
}

void Shape::translate(Vec2 offset)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(offset, "Shape::translate");
        Vec2::requireFinite(offset, "Shape::translate");
        if (offset.x == 0.0 && offset.y == 0.0) return;
        transformLocal(1.0, 0.0, 0.0, 1.0, offset);
        geometryChanged();
    });
}

void Shape::scale(double sx, double sy)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(Vec2(sx, sy), "Shape::scale");
        if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy))
            throw runtime::Error("Error: Cannot scale a shape by a zero or infinite factor");
        // Lets a subclass refuse the factors by throwing before any geometry has changed.
        checkScale(sx, sy);
        if (sx == 1.0 && sy == 1.0) return;
        // Scales about the body origin, not the shape's centre: a shape from x = 10 to 20 scaled
        // by 2 ends up from 20 to 40.
        transformLocal(sx, 0.0, 0.0, sy, Vec2());
        geometryChanged();
    });
}

void Shape::rotate(double radians)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(radians, "Shape::rotate angle");
        Vec2::requireFinite(radians, "Shape::rotate angle");
        if (radians == 0.0) return;
        double c = std::cos(radians), s = std::sin(radians);
        // Also turns about the body origin; a positive angle takes +x towards +y.
        transformLocal(c, s, -s, c, Vec2());
        geometryChanged();
    });
}

void Shape::attach(Body* body)
{
    // A shape belongs to one body at a time, and buildParts appends, so the old parts have to be
    // gone first.
    detach();
    _body = body;
    buildParts(body->engineBody(), _parts);
    for (cpShape* part : _parts) {
        cpShapeSetUserData(part, this);
        cpShapeSetSensor(part, _sensor);
    }
    applyDensity();
}

void Shape::detach()
{
    // The body is told while the engine shapes still exist; they are freed only afterwards. A
    // second detach finds no body and no parts and does nothing.
    if (_body) _body->shapeLeaving(this);
    for (cpShape* part : _parts) cpShapeFree(part);
    _parts.clear();
    _body = nullptr;
}

void Shape::applyDensity()
{
    // The engine multiplies the density by each part's own area, so the parts of a concave polygon
    // add up to the mass of the whole.
    for (cpShape* part : _parts) cpShapeSetDensity(part, _material->density());
}

void Shape::materialDensityChanged()
{
    if (!_body) return;
    applyDensity();
    _body->shapesChanged();
}

void Shape::geometryChanged()
{
    if (!_body) return;
    // Must precede applyDensity, which works from the area of the updated parts.
    updateParts();
    // The engine keeps a shape's mass through a change of geometry; mass follows area here.
    applyDensity();
    _body->shapesChanged();
}

} // namespace platform::physics

/*
 * Implements a circle as a single engine shape whose radius and centre are held here as the master
 * values. Geometry changes go through transformLocal, which alters those two fields; updateParts
 * then copies them into engine shapes that already exist, while buildParts makes new ones from
 * them.
 */
#include "platform/physics/Circle.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace platform::physics {

namespace {
void requireRadius(double radius)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected along
    // with zero and negatives.
    if (!(radius > 0.0) || !std::isfinite(radius))
        throw runtime::Error("Error: Circle::radius must be a positive finite number");
}
} // namespace

std::shared_ptr<Circle> Circle::create(double radius, Vec2 localCOM, std::shared_ptr<Material> material)
{
    requireRadius(radius);
    Vec2::requireNotNaN(localCOM, "Circle::localCOM");
    return std::shared_ptr<Circle>(new Circle(radius, localCOM, std::move(material)));
}

Circle::Circle(double radius, Vec2 centre, std::shared_ptr<Material> material)
    : Shape(ShapeKind::CIRCLE, std::move(material)), _radius(radius), _centre(centre)
{
}

void Circle::setRadius(double radius)
{
    runtime::Refusal::guard([&] {
        requireRadius(radius);
        if (radius == _radius) return;
        // Going from radius 10 to 15 gives the factor 1.5 on both axes, and equal factors satisfy
        // checkScale.
        scale(radius / _radius, radius / _radius);
    });
}

double Circle::area() const
{
    return std::numbers::pi * _radius * _radius;
}

std::string Circle::toString() const
{
    std::ostringstream out;
    out << "Circle(radius: " << _radius << " centre: " << _centre.toString() << ")";
    return out.str();
}

void Circle::buildParts(cpBody* body, std::vector<cpShape*>& out) const
{
    out.push_back(cpCircleShapeNew(body, _radius, cpv(_centre.x, _centre.y)));
}

void Circle::updateParts()
{
    for (cpShape* part : _parts) {
        cpCircleShapeSetRadius(part, _radius);
        cpCircleShapeSetOffset(part, cpv(_centre.x, _centre.y));
    }
}

void Circle::transformLocal(double a, double b, double c, double d, Vec2 offset)
{
    _centre = Vec2(a * _centre.x + c * _centre.y, b * _centre.x + d * _centre.y) + offset;
    // The determinant is the area factor, so its root scales lengths: a = d = 2, b = c = 0 gives 4
    // and doubles the radius. The absolute value keeps mirroring, with its negative determinant,
    // from producing NaN.
    _radius *= std::sqrt(std::fabs(a * d - b * c));
}

void Circle::checkScale(double sx, double sy) const
{
    if (std::fabs(sx) != std::fabs(sy)) throw runtime::Error("Error: Cannot non-uniformly scale a circle");
}

AABB Circle::localBounds() const
{
    return AABB(_centre.x - _radius, _centre.y - _radius, 2.0 * _radius, 2.0 * _radius);
}

} // namespace platform::physics

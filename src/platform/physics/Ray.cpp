/*
 * Stores a ray whose setters refuse NaN but accept a zero direction, which is why requireDirection
 * exists as a separate check before use.
 */
#include "platform/physics/Ray.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

namespace platform::physics {

Ray::Ray(Vec2 origin, Vec2 direction)
{
    setOrigin(origin);
    setDirection(direction);
}

void Ray::setOrigin(Vec2 origin)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(origin, "Ray::origin");
        _origin = origin;
    });
}

void Ray::setDirection(Vec2 direction)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(direction, "Ray::direction");
        _direction = direction;
    });
}

void Ray::setMaxDistance(double distance)
{
    runtime::Refusal::guard([&] {
        Vec2::requireNotNaN(distance, "Ray::maxDistance");
        // Zero and infinity both pass.
        if (distance < 0.0) throw runtime::Error("Error: Ray::maxDistance cannot be negative");
        _maxDistance = distance;
    });
}

Vec2 Ray::at(double distance) const
{
    // Normalises a copy, so the stored direction keeps its length. From (1, 2) with direction (0,
    // 5), distance 3 gives (1, 5).
    Vec2 unit = _direction;
    unit.normalise();
    return _origin + unit * distance;
}

// Infinite components are rejected as well as a zero vector.
void Ray::requireDirection() const
{
    if (!_direction.isFinite() || _direction.lengthSq() == 0.0)
        throw runtime::Error("Error: Ray::direction is degenerate");
}

} // namespace platform::physics

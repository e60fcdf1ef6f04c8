#pragma once
// A ray for casts through a space: an origin and a direction in world pixels, and the farthest distance
// along it that counts (infinite by default). The direction need not be of unit length, but a cast with a
// zero direction is refused.

#include "platform/physics/Vec2.h"

#include <limits>

namespace platform::physics {

class Ray {
public:
    Ray() = default;
    Ray(Vec2 origin, Vec2 direction);

    Vec2 origin() const { return _origin; }
    void setOrigin(Vec2 origin);
    Vec2 direction() const { return _direction; }
    void setDirection(Vec2 direction);
    double maxDistance() const { return _maxDistance; }
    // A negative or NaN distance, and NaN origins and directions, are refused (logged, skipped).
    void setMaxDistance(double distance);

    // Point at `distance` along the ray.
    Vec2 at(double distance) const;
    // Throws platform::runtime::Error("Error: Ray::direction is degenerate") for a zero direction.
    void requireDirection() const;

private:
    Vec2 _origin;
    Vec2 _direction;
    double _maxDistance = std::numeric_limits<double>::infinity();
};

} // namespace platform::physics

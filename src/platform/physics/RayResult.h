#pragma once
// One hit of a ray cast: the shape reached and the distance from the ray's origin in pixels, with the
// surface normal there.

#include "platform/physics/Shape.h"
#include "platform/physics/Vec2.h"

#include <memory>

namespace platform::physics {

struct RayResult {
    std::shared_ptr<Shape> shape;
    double distance = 0.0;
    Vec2 normal;
};

} // namespace platform::physics

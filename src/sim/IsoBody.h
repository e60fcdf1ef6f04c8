#pragma once
// Traces the zero contour of an iso function over a rectangle and makes a body of convex polygon shapes that
// cover the region where the function is negative. The shapes stay in the function's coordinates; placing
// them on an entity is the body builder's work.

#include "platform/physics/AABB.h"
#include "platform/physics/MarchingSquares.h"
#include "platform/physics/Vec2.h"

#include <memory>
#include <optional>

namespace platform::physics {
class Body;
}

namespace sim {

class IsoBody {
public:
    // Cells of 4 x 4 pixels unless given; `quality` refinement steps per crossing; outlines simplified within
    // `simplification` pixels. A tracing error reaches the caller; an outline that cannot be simplified or split
    // is logged and skipped. A rectangle with nothing inside gives a body without shapes.
    static std::shared_ptr<platform::physics::Body> run(const platform::physics::MarchingSquares::IsoFunction& iso,
                                                        const platform::physics::AABB& bounds,
                                                        std::optional<platform::physics::Vec2> cellSize = {},
                                                        int quality = 2, double simplification = 1.5);
};

} // namespace sim

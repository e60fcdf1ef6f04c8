#pragma once
// Traces the outlines of the region where an iso function is negative (for an image: more opaque than a
// threshold) with the engine's marching squares. The function is sampled on a grid of cells laid over the
// bounds from their top-left corner; each crossing on a cell edge is placed by linear interpolation and then
// refined by `quality` further evaluations, each narrowing the edge interval to where the sign changes.
// Outside the bounds counts as outside, so regions cut by the bounds are closed along them.

#include "platform/physics/AABB.h"
#include "platform/physics/GeomPoly.h"
#include "platform/physics/Vec2.h"

#include <functional>
#include <vector>

namespace platform::physics {

class MarchingSquares {
public:
    using IsoFunction = std::function<double(double x, double y)>;

    // Largest number of grid samples one trace may take.
    static constexpr double MAX_SAMPLES = 4.0e6;

    // Closed outlines, each a simple polygon. Throws platform::runtime::Error for bounds or a cell size
    // that are not finite, a cell size not above 0, a negative quality or a grid above MAX_SAMPLES. An
    // error thrown by `iso` reaches the caller.
    static std::vector<GeomPoly> run(const IsoFunction& iso, const AABB& bounds, Vec2 cellSize = Vec2(4.0, 4.0),
                                     int quality = 2);
};

} // namespace platform::physics

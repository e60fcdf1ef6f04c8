/*
 * Turns a signed field into collision shapes: marching squares finds the outlines, each is
 * simplified, and its convex pieces become polygons on one new body. The caller sets type,
 * material and position afterwards.
 */
#include "sim/IsoBody.h"

#include "platform/physics/Body.h"
#include "platform/physics/GeomPoly.h"
#include "platform/physics/Polygon.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"

namespace sim {

std::shared_ptr<platform::physics::Body> IsoBody::run(const platform::physics::MarchingSquares::IsoFunction& iso,
                                                      const platform::physics::AABB& bounds,
                                                      std::optional<platform::physics::Vec2> cellSize, int quality,
                                                      double simplification)
{
    using namespace platform::physics;
    auto body = Body::create();
    auto outlines = MarchingSquares::run(iso, bounds, cellSize.value_or(Vec2(4, 4)), quality);
    for (const GeomPoly& outline : outlines) {
        // The try sits inside the loop so that a failing outline does not stop the others; pieces
        // added before the error stay on the body.
        try {
            GeomPoly simple = outline.simplify(simplification);
            for (const GeomPoly& piece : simple.convexDecomposition()) body->addShape(Polygon::create(piece));
        } catch (const platform::runtime::Error& error) {
            QLOG("Error in simplification!:", error.what());
        }
    }
    return body;
}

} // namespace sim

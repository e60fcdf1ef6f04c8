#pragma once
// A chain of nodes turned into a smooth curve of quadratic Bezier segments, sampled into points, and the
// sampled curve into one edge of a band of given width (the behaviour editor draws links this way).

#include "math/PathNode.h"

#include <vector>

namespace math {

class Path {
public:
    explicit Path(int n);

    // The point at t on the curve from start to end with the control point (note: end before control).
    static Vector2DPtr quadraticBezier(const Vector2D& start, const Vector2D& end, const Vector2D& control, double t);
    // `segments` samples per node pair (t accumulated by repeated addition), then the last node's position
    // object itself. No nodes give no points.
    static std::vector<Vector2DPtr> segmentCurve(double segments, const std::vector<PathNode>& nodes);
    std::vector<Vector2DPtr> segmentCurve(double segments = 10) const { return segmentCurve(segments, nodes); }
    // The vector from a to b, new.
    static Vector2DPtr vectTo(const Vector2D& a, const Vector2D& b);
    // A quarter turn in place: (x, y) becomes (y, -x).
    static void flip(Vector2D& v);
    // One point offset sideways by `width` per input point, written at the same index of `out` (resized to
    // fit). Fewer than three points give an empty band.
    static void extrudeVectPath(const std::vector<Vector2DPtr>& points, double width, std::vector<Vector2DPtr>& out);
    // The nodes offset sideways by `width`; the path itself is unchanged. Fewer than two nodes give none.
    std::vector<PathNode> extrude(double width) const;

    std::vector<PathNode> nodes;
};

} // namespace math

#pragma once
// A simple polygon as a list of vertices (pixels), the outline form the tracing works with: it can be
// simplified and split into convex pieces, each of which makes a Polygon shape.

#include "platform/physics/Vec2.h"

#include <vector>

namespace platform::physics {

class GeomPoly {
public:
    GeomPoly() = default;
    explicit GeomPoly(std::vector<Vec2> vertices) : _vertices(std::move(vertices)) { }

    const std::vector<Vec2>& vertices() const { return _vertices; }
    std::size_t size() const { return _vertices.size(); }
    bool empty() const { return _vertices.empty(); }
    void push(Vec2 v) { _vertices.push_back(v); }
    void clear() { _vertices.clear(); }

    // Unsigned area in square pixels.
    double area() const;
    // Even-odd point test.
    bool contains(Vec2 p) const;
    // True when no two edges cross or touch (apart from neighbours sharing their corner) and no edge
    // folds back onto the one before it.
    bool isSimple() const;
    static bool isSimple(const std::vector<Vec2>& vertices);

    // A polygon with fewer vertices whose outline stays within `tolerance` pixels of this one
    // (Douglas-Peucker). Throws platform::runtime::Error when the result is degenerate.
    GeomPoly simplify(double tolerance) const;
    // Convex pieces covering the polygon, each within `tolerance` pixels of the part of the outline it
    // replaces (a piece may bridge a dent shallower than that). Throws platform::runtime::Error for a
    // degenerate or self-intersecting polygon.
    std::vector<GeomPoly> convexDecomposition(double tolerance = 0.1) const;

private:
    std::vector<Vec2> _vertices;
};

} // namespace platform::physics

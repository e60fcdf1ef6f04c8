/*
 * Measures and tests polygons directly on their vertex list, and hands simplifying and convex
 * splitting to the engine. For those two, the vertices are checked, copied into a closed engine
 * polyline, processed, and copied back as open lists without the repeated corner. Engine memory is
 * released by hand along the way, so each result is copied out before its polyline is freed.
 */
#include "platform/physics/GeomPoly.h"

#include "platform/physics/ChipmunkAutogeometry.h"
#include "platform/runtime/Error.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::physics {

namespace {

// A closed engine polyline (last vertex repeats the first), wound the way the engine counts as positive.
cpPolyline* closedLine(const std::vector<Vec2>& v)
{
    // One extra slot for the repeated first vertex: a square takes five.
    int count = static_cast<int>(v.size()) + 1;
    // The vertices live directly behind the struct in the same allocation, so a single block holds
    // both. The caller owns it and releases it with cpPolylineFree.
    auto* line = static_cast<cpPolyline*>(std::calloc(1, sizeof(cpPolyline) + sizeof(cpVect) * count));
    line->count = count;
    line->capacity = count;
    for (int i = 0; i < count - 1; ++i) line->verts[i] = cpv(v[i].x, v[i].y);
    line->verts[count - 1] = line->verts[0];
    if (cpAreaForPoly(count - 1, line->verts, 0.0) < 0.0) {
        std::reverse(line->verts, line->verts + count - 1);
        // After the reversal another corner comes first, so the closing copy has to be written
        // again.
        line->verts[count - 1] = line->verts[0];
    }
    return line;
}

std::vector<Vec2> openVertices(const cpPolyline* line)
{
    int n = line->count;
    // The vector form closes implicitly from last to first; keeping the repeat would add an edge
    // of zero length, which isSimple rejects.
    if (n > 1 && cpveql(line->verts[0], line->verts[n - 1])) --n;
    std::vector<Vec2> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.emplace_back(line->verts[i].x, line->verts[i].y);
    return out;
}

void requireUsable(const std::vector<Vec2>& v, const char* what)
{
    if (v.size() < 3)
        throw runtime::Error(std::string("Error: ") + what + ": the polygon has fewer than three vertices");
    for (const Vec2& p : v)
        if (!p.isFinite()) throw runtime::Error(std::string("Error: ") + what + ": a vertex is not a finite number");
    // The count and finiteness checks come first, so the area is computed from real corners.
    // Collinear points such as (0,0), (1,0), (2,0) have area 0 and end here.
    if (GeomPoly(v).area() <= 1e-12)
        throw runtime::Error(std::string("Error: ") + what + ": the polygon is degenerate");
}

} // namespace

double GeomPoly::area() const
{
    // Shoelace sum over the edges, including the closing one. A 2 by 2 square sums to 8 or -8
    // depending on winding, and both give area 4.
    double sum = 0.0;
    for (std::size_t i = 0, n = _vertices.size(); i < n; ++i) {
        const Vec2& p = _vertices[i];
        const Vec2& q = _vertices[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return std::fabs(sum) / 2.0;
}

bool GeomPoly::contains(Vec2 p) const
{
    bool inside = false;
    // With no vertices n - 1 wraps around, but the loop body never runs and the answer is false.
    for (std::size_t i = 0, n = _vertices.size(), j = n - 1; i < n; j = i++) {
        const Vec2& a = _vertices[i];
        const Vec2& b = _vertices[j];
        // An edge counts when its ends lie on different sides of the horizontal line through p and
        // it crosses to the right of p. The strict test on both ends counts a shared corner once
        // and skips horizontal edges, so the division never sees zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

namespace {

int orientation(Vec2 a, Vec2 b, Vec2 c)
{
    // The sign tells which side of the line a-b the point c is on; exactly 0 means collinear.
    double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

bool onSegment(Vec2 a, Vec2 b, Vec2 p)
{
    // A bounding box test only, enough because callers have already found p collinear with a and
    // b.
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool segmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d)
{
    int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a), o4 = orientation(c, d, b);
    // Each segment has its ends on different sides of the other's line. The remaining cases are
    // collinear ends, which meet only if they lie within the other segment.
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) || (o3 == 0 && onSegment(c, d, a)) ||
           (o4 == 0 && onSegment(c, d, b));
}

} // namespace

bool GeomPoly::isSimple() const
{
    return isSimple(_vertices);
}

bool GeomPoly::isSimple(const std::vector<Vec2>& v)
{
    std::size_t n = v.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 a = v[i], b = v[(i + 1) % n], c = v[(i + 2) % n];
        // A repeated corner makes an edge without direction, which the fold test below could not
        // judge.
        if (a == b) return false;
        // An edge that turns straight back over the one before it.
        if (orientation(a, b, c) == 0 && Vec2::dot(b - a, c - b) < 0) return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours through the closing corner
            if (segmentsMeet(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n])) return false;
        }
    return true;
}

GeomPoly GeomPoly::simplify(double tolerance) const
{
    requireUsable(_vertices, "GeomPoly::simplify");
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance))
        throw runtime::Error("Error: GeomPoly::simplify: the tolerance must be a finite number >= 0");
    cpPolyline* line = closedLine(_vertices);
    cpPolyline* simple = cpPolylineSimplifyCurves(line, tolerance);
    cpPolylineFree(line);
    GeomPoly result(openVertices(simple));
    cpPolylineFree(simple);
    if (result.size() < 3 || result.area() <= 1e-12)
        throw runtime::Error("Error: GeomPoly::simplify: the outline simplifies to a degenerate polygon");
    return result;
}

std::vector<GeomPoly> GeomPoly::convexDecomposition(double tolerance) const
{
    requireUsable(_vertices, "GeomPoly::convexDecomposition");
    // The engine's decomposition recurses without end on crossing outlines.
    if (!isSimple()) throw runtime::Error("Error: GeomPoly::convexDecomposition: the polygon's edges cross");
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance))
        throw runtime::Error("Error: GeomPoly::convexDecomposition: the tolerance must be a finite number >= 0");
    cpPolyline* line = closedLine(_vertices);
    cpPolylineSet* set = cpPolylineConvexDecomposition(line, tolerance);
    cpPolylineFree(line);
    std::vector<GeomPoly> pieces;
    for (int i = 0; set && i < set->count; ++i) {
        GeomPoly piece(openVertices(set->lines[i]));
        // Slivers without usable area are dropped, since they could not make a shape with mass.
        if (piece.size() >= 3 && piece.area() > 1e-12) pieces.push_back(std::move(piece));
    }
    // cpTrue frees the polylines in the set as well as the set itself; the pieces hold their own
    // copies.
    if (set) cpPolylineSetFree(set, cpTrue);
    if (pieces.empty()) throw runtime::Error("Error: GeomPoly::convexDecomposition: no convex piece with area remains");
    return pieces;
}

} // namespace platform::physics

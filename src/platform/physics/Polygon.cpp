/*
 * Validates an outline, splits it into convex pieces and keeps both in body-local coordinates. The
 * outline serves vertex queries, local bounds and text; the pieces serve area, centre of mass and
 * the engine shapes. Engine shape i is built from piece i, and later updates rely on that order. A
 * geometry change must move outline and pieces together, after which the base class has the engine
 * shapes rewritten.
 */
#include "platform/physics/Polygon.h"

#include "platform/physics/ChipmunkAutogeometry.h"
#include "platform/physics/GeomPoly.h"
#include "platform/runtime/Error.h"

#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace platform::physics {

namespace {

// Twice the signed area (shoelace); positive when the vertices turn clockwise on a y-down screen.
double doubleArea(const std::vector<Vec2>& v)
{
    double sum = 0.0;
    for (std::size_t i = 0, n = v.size(); i < n; ++i) {
        const Vec2& p = v[i];
        const Vec2& q = v[(i + 1) % n];
        // The rectangle (0,0), (2,0), (2,3), (0,3) adds 0 + 6 + 6 + 0 = 12, twice its area of 6.
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

// Longer side of the bounding box. Reads v[0], so the list must not be empty; hasArea checks the
// count first.
double extent(const std::vector<Vec2>& v)
{
    double minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const Vec2& p : v) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return std::max(maxX - minX, maxY - minY);
}

bool hasArea(const std::vector<Vec2>& v)
{
    if (v.size() < 3) return false;
    // A square of side 0.001 passes: 2e-6 against a limit of 1e-15. A strip 1000 long and 1e-7
    // high fails: 2e-4 against 1e-3.
    double size = extent(v);
    // Relative to the polygon's size, so that tiny but real polygons stay valid.
    return std::fabs(doubleArea(v)) > 1e-9 * size * size && size > 1e-9;
}

// Convex means that all corners turn the same way. Some self-crossing outlines, such as a
// five-pointed star drawn in one stroke, do that too, so create runs GeomPoly::isSimple before
// this.
bool isConvex(const std::vector<Vec2>& v)
{
    int sign = 0;
    for (std::size_t i = 0, n = v.size(); i < n; ++i) {
        Vec2 a = v[i], b = v[(i + 1) % n], c = v[(i + 2) % n];
        double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Corners on a nearly straight edge have no reliable sign and do not count.
        if (std::fabs(cross) < 1e-12) continue;
        int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

// Splits a concave outline into convex pieces with the engine's decomposition.
std::vector<std::vector<Vec2>> decompose(const std::vector<Vec2>& vertices)
{
    std::vector<Vec2> loop = vertices;
    // The engine insists on a closed loop wound the way its own area function counts as positive.
    std::vector<cpVect> probe;
    for (const Vec2& p : loop) probe.push_back(cpv(p.x, p.y));
    if (cpAreaForPoly(static_cast<int>(probe.size()), probe.data(), 0.0) < 0.0) std::reverse(loop.begin(), loop.end());
    // One extra entry repeats the first vertex to close the loop: five corners give a count of 6.
    int count = static_cast<int>(loop.size()) + 1;
    // The vertices lie directly behind the header in the same block, so one allocation covers both
    // and cpPolylineFree releases it.
    auto* line = static_cast<cpPolyline*>(std::calloc(1, sizeof(cpPolyline) + sizeof(cpVect) * count));
    line->count = count;
    line->capacity = count;
    for (int i = 0; i < count - 1; ++i) line->verts[i] = cpv(loop[i].x, loop[i].y);
    line->verts[count - 1] = line->verts[0];
    // The last argument is a tolerance: the pieces may deviate from the outline by about that
    // much, so their total area can differ slightly from the outline's.
    cpPolylineSet* set = cpPolylineConvexDecomposition(line, 1e-3);
    cpPolylineFree(line);
    std::vector<std::vector<Vec2>> pieces;
    for (int i = 0; set && i < set->count; ++i) {
        cpPolyline* hull = set->lines[i];
        std::vector<Vec2> piece;
        int n = hull->count;
        // Pieces are stored open, so the repeated closing vertex is dropped: a triangle arrives
        // with four entries and keeps three.
        if (n > 1 && hull->verts[0].x == hull->verts[n - 1].x && hull->verts[0].y == hull->verts[n - 1].y) --n;
        for (int k = 0; k < n; ++k) piece.emplace_back(hull->verts[k].x, hull->verts[k].y);
        // Slivers must go: a centroid calculation divides by the area.
        if (hasArea(piece)) pieces.push_back(std::move(piece));
    }
    if (set) cpPolylineSetFree(set, cpTrue);
    return pieces;
}

} // namespace

// The order of the checks matters: the count comes before anything that indexes vertices, and
// finite coordinates before the area and edge tests that calculate with them.
std::shared_ptr<Polygon> Polygon::create(const std::vector<Vec2>& vertices, std::shared_ptr<Material> material)
{
    if (vertices.size() < 3) throw runtime::Error("Error: Polygon is degenerate: it needs at least three vertices");
    for (const Vec2& v : vertices) {
        Vec2::requireNotNaN(v, "Polygon vertex");
        if (!v.isFinite()) throw runtime::Error("Error: Polygon is degenerate: a vertex is not finite");
    }
    if (!hasArea(vertices)) throw runtime::Error("Error: Polygon is degenerate: its vertices enclose no area");
    if (!GeomPoly::isSimple(vertices)) throw runtime::Error("Error: Polygon is degenerate: its edges cross or touch");
    std::vector<std::vector<Vec2>> pieces;
    if (isConvex(vertices))
        pieces.push_back(vertices);
    else
        pieces = decompose(vertices);
    // Reached when the decomposition yields nothing or hasArea rejected each of its pieces.
    if (pieces.empty()) throw runtime::Error("Error: Polygon is degenerate: no convex piece with area remains");
    return std::shared_ptr<Polygon>(new Polygon(vertices, std::move(pieces), std::move(material)));
}

std::shared_ptr<Polygon> Polygon::create(const GeomPoly& poly, std::shared_ptr<Material> material)
{
    return create(poly.vertices(), std::move(material));
}

// A zero width or height encloses no area and throws. A negative one is accepted and extends the
// rectangle to the other side of (x, y).
std::shared_ptr<Polygon> Polygon::rect(double x, double y, double width, double height,
                                       std::shared_ptr<Material> material)
{
    return create({Vec2(x, y), Vec2(x + width, y), Vec2(x + width, y + height), Vec2(x, y + height)},
                  std::move(material));
}

// box(4, 2) spans (-2, -1) to (2, 1).
std::shared_ptr<Polygon> Polygon::box(double width, double height, std::shared_ptr<Material> material)
{
    return rect(-width / 2.0, -height / 2.0, width, height, std::move(material));
}

Polygon::Polygon(std::vector<Vec2> vertices, std::vector<std::vector<Vec2>> pieces, std::shared_ptr<Material> material)
    : Shape(ShapeKind::POLYGON, std::move(material)), _vertices(std::move(vertices)), _pieces(std::move(pieces))
{
}

std::vector<Vec2> Polygon::worldVerts() const
{
    if (!body() || _parts.empty()) return _vertices;
    std::vector<Vec2> out;
    // The parts all sit on the same body, so the first one supplies the transform for the whole
    // outline.
    cpBody* cpb = cpShapeGetBody(_parts.front());
    for (const Vec2& v : _vertices) {
        cpVect w = cpBodyLocalToWorld(cpb, cpv(v.x, v.y));
        out.emplace_back(w.x, w.y);
    }
    return out;
}

double Polygon::area() const
{
    double sum = 0.0;
    // The absolute value is needed because scaling by one negative factor reverses the winding and
    // with it the sign.
    for (const auto& piece : _pieces) sum += std::fabs(doubleArea(piece)) / 2.0;
    return sum;
}

// Averages the centroids of the pieces weighted by area. An L made of a 4 x 2 piece centred at (2,
// 1) and a 2 x 2 piece centred at (1, 3) gives x = (2*8 + 1*4) / 12 = 1.67, and the same for y.
Vec2 Polygon::localCOM() const
{
    double total = 0.0;
    Vec2 acc;
    for (const auto& piece : _pieces) {
        std::vector<cpVect> verts;
        for (const Vec2& v : piece) verts.push_back(cpv(v.x, v.y));
        double a = std::fabs(doubleArea(piece)) / 2.0;
        cpVect c = cpCentroidForPoly(static_cast<int>(verts.size()), verts.data());
        acc += Vec2(c.x, c.y) * a;
        total += a;
    }
    return total > 0.0 ? acc * (1.0 / total) : Vec2();
}

std::string Polygon::toString() const
{
    std::ostringstream out;
    out << "Polygon(";
    for (std::size_t i = 0; i < _vertices.size(); ++i) out << (i ? " " : "") << _vertices[i].toString();
    out << ")";
    return out.str();
}

// Appends in piece order, which updateParts depends on. The engine takes the convex hull of the
// vertices it is given, so the winding of a piece does not matter.
void Polygon::buildParts(cpBody* body, std::vector<cpShape*>& out) const
{
    for (const auto& piece : _pieces) {
        std::vector<cpVect> verts;
        for (const Vec2& v : piece) verts.push_back(cpv(v.x, v.y));
        out.push_back(cpPolyShapeNew(body, static_cast<int>(verts.size()), verts.data(), cpTransformIdentity, 0.0));
    }
}

// Rewrites the shapes in place, so pointers to them and their user data stay valid. Without a body
// there are no parts and nothing happens.
void Polygon::updateParts()
{
    for (std::size_t i = 0; i < _parts.size() && i < _pieces.size(); ++i) {
        std::vector<cpVect> verts;
        for (const Vec2& v : _pieces[i]) verts.push_back(cpv(v.x, v.y));
        cpPolyShapeSetVerts(_parts[i], static_cast<int>(verts.size()), verts.data(), cpTransformIdentity);
    }
}

// Maps x to a*x + c*y and y to b*x + d*y, then adds the offset. A quarter turn passes (0, 1, -1,
// 0) and takes (1, 0) to (0, 1). Such a map keeps convex pieces convex, so no new decomposition is
// needed.
void Polygon::transformLocal(double a, double b, double c, double d, Vec2 offset)
{
    auto apply = [&](Vec2& p) { p = Vec2(a * p.x + c * p.y, b * p.x + d * p.y) + offset; };
    for (Vec2& v : _vertices) apply(v);
    for (auto& piece : _pieces)
        for (Vec2& v : piece) apply(v);
}

AABB Polygon::localBounds() const
{
    // Starting from inverted infinities lets the first vertex set all four limits.
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (const Vec2& v : _vertices) {
        minX = std::min(minX, v.x);
        minY = std::min(minY, v.y);
        maxX = std::max(maxX, v.x);
        maxY = std::max(maxY, v.y);
    }
    return AABB(minX, minY, maxX - minX, maxY - minY);
}

} // namespace platform::physics

/*
 * Samples a chain of Bezier segments and offsets curves sideways. Both offset methods follow one
 * recipe: take a direction with vectTo, normalize it, turn it a quarter with flip, scale it by the
 * width and add it to the point.
 */
#include "math/Path.h"

namespace math {

Path::Path(int n)
{
    if (n > 0) nodes.resize(static_cast<size_t>(n));
}

Vector2DPtr Path::quadraticBezier(const Vector2D& start, const Vector2D& end, const Vector2D& control, double t)
{
    double u = 1 - t;
    // The weights are u², 2ut and t²; at t = 0.5 that is a quarter of each end and half of the
    // control point.
    double x = (u * u * start.x + (2 - 2 * t) * t * control.x) + t * t * end.x;
    double y = (u * u * start.y + (2 - 2 * t) * t * control.y) + t * t * end.y;
    return std::make_shared<Vector2D>(x, y);
}

std::vector<Vector2DPtr> Path::segmentCurve(double segments, const std::vector<PathNode>& nodes)
{
    std::vector<Vector2DPtr> points;
    if (nodes.empty()) return points;
    double step = 1.0 / segments;
    // A step that cannot move t forward would never end the sampling loop.
    if (!(step > 0) || step < 1e-6) step = 1.0;
    for (size_t k = 0; k + 1 < nodes.size(); ++k) {
        // The end of a pair is left out because the next pair starts there. Ten additions of 0.1
        // stop just short of 1, so 10 segments yield an eleventh sample near the end.
        for (double t = 0.0; t < 1.0; t += step) {
            points.push_back(quadraticBezier(*nodes[k].position, *nodes[k + 1].position, *nodes[k].control, t));
        }
    }
    points.push_back(nodes.back().position);
    return points;
}

Vector2DPtr Path::vectTo(const Vector2D& a, const Vector2D& b)
{
    return std::make_shared<Vector2D>(b.x - a.x, b.y - a.y);
}

void Path::flip(Vector2D& v)
{
    double ox = v.x;
    v.x = v.y;
    v.y = -ox;
}

void Path::extrudeVectPath(const std::vector<Vector2DPtr>& points, double width, std::vector<Vector2DPtr>& out)
{
    size_t count = points.size();
    // With two points, index 1 would still take the forward branch below and read past the end.
    if (count < 3) {
        out.clear();
        return;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Vector2DPtr d;
        double w;
        // Later points look back, as the last one has no successor. Their direction is reversed,
        // so the negated width keeps the offset on the same side.
        if (static_cast<double>(i) > count / 2.0) {
            d = vectTo(*points[i], *points[i - 1]);
            w = -width;
        } else {
            d = vectTo(*points[i], *points[i + 1]);
            w = width;
        }
        d->normalize();
        flip(*d);
        d->x = d->x * w + points[i]->x;
        d->y = d->y * w + points[i]->y;
        out[i] = d;
    }
}

std::vector<PathNode> Path::extrude(double width) const
{
    std::vector<PathNode> result;
    size_t m = nodes.size();
    if (m < 2) return result;
    auto pos = [&](size_t k) -> const Vector2D& { return *nodes[k].position; };
    auto ctl = [&](size_t k) -> const Vector2D& { return *nodes[k].control; };
    for (size_t i = 0; i < m; ++i) {
        Vector2DPtr a, b;
        if (i == 0) {
            a = vectTo(pos(0), ctl(0));
            b = vectTo(pos(0), pos(1));
        } else if (i == m - 1) {
            // The last node starts no segment, so its directions come from the segment that ends
            // in it.
            a = vectTo(ctl(i - 1), pos(i));
            b = vectTo(pos(i - 1), pos(i));
        } else {
            a = vectTo(pos(i), ctl(i));
            // Summing the incoming and outgoing directions points the offset between them at a
            // joint.
            a->add(*vectTo(ctl(i - 1), pos(i)));
            b = vectTo(pos(i), pos(i + 1));
        }
        a->normalize();
        flip(*a);
        b->normalize();
        flip(*b);
        PathNode node;
        node.position = std::make_shared<Vector2D>(a->x * width + pos(i).x, a->y * width + pos(i).y);
        // The control point moves square to the straight line between the nodes: for a line along
        // +x and width 4, it shifts by (0, -4).
        node.control = std::make_shared<Vector2D>(b->x * width + ctl(i).x, b->y * width + ctl(i).y);
        result.push_back(node);
    }
    return result;
}

} // namespace math

/*
 * Computes overlaps, unions and sign-corrected copies of rectangles without changing the operands.
 * intersects() relies on intersection(), so the two cannot disagree about touching edges or empty
 * input.
 */
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace platform::geom {

bool Rectangle::intersects(const Rectangle& r) const
{
    return !intersection(r).isEmpty();
}

Rectangle Rectangle::intersection(const Rectangle& r) const
{
    if (isEmpty() || r.isEmpty()) return {};
    double l = std::max(x, r.x);
    double t = std::max(y, r.y);
    double rt = std::min(right(), r.right());
    double b = std::min(bottom(), r.bottom());
    if (rt <= l || b <= t) return {};
    return {l, t, rt - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& r) const
{
    // An empty rectangle is skipped along with its position; otherwise a default one would stretch
    // the union to (0, 0).
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double l = std::min(x, r.x);
    double t = std::min(y, r.y);
    return {l, t, std::max(right(), r.right()) - l, std::max(bottom(), r.bottom()) - t};
}

Rectangle Rectangle::normalized() const
{
    Rectangle n = *this;
    if (n.width < 0) {
        // The origin moves before the sign flips: x 10 with width -4 becomes x 6 with width 4.
        n.x += n.width;
        n.width = -n.width;
    }
    if (n.height < 0) {
        n.y += n.height;
        n.height = -n.height;
    }
    return n;
}

} // namespace platform::geom

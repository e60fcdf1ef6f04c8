#pragma once
// An axis-aligned rectangle (pixels, floats). Left and top edges are inside, right and bottom edges outside;
// a rectangle of zero or negative width or height contains nothing and intersects nothing.

namespace platform::geom {

struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rectangle() = default;
    Rectangle(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) { }

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }

    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    // True only when the two overlap with a positive area (touching edges do not intersect).
    bool intersects(const Rectangle& r) const;
    // The overlap, or an empty (0, 0, 0, 0) rectangle when there is none.
    Rectangle intersection(const Rectangle& r) const;
    // The smallest rectangle holding both; an empty side is ignored.
    Rectangle unionWith(const Rectangle& r) const;
    // Both with positive sizes or both normalised: the same x, y, width, height.
    bool equals(const Rectangle& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator==(const Rectangle& r) const { return equals(r); }
    // Negative extents turned into positive ones over the same area.
    Rectangle normalized() const;
    void setEmpty() { x = y = width = height = 0; }
};

} // namespace platform::geom

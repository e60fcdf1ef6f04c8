#pragma once
// An axis-aligned box in world pixels: the bounds of a body and the rectangle an outline is traced in.

namespace platform::physics {

struct AABB {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr AABB() = default;
    constexpr AABB(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) { }

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
};

} // namespace platform::physics

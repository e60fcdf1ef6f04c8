#pragma once
// A 2-D vector of the physics layer, in world pixels (y down) or pixels per second. A plain value: copies are
// independent, nothing is pooled. Operations that hand a vector to the engine refuse NaN components.

#include <cmath>
#include <string>

namespace platform::physics {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() = default;
    constexpr Vec2(double px, double py) : x(px), y(py) { }

    void setxy(double px, double py)
    {
        x = px;
        y = py;
    }
    double length() const { return std::hypot(x, y); }
    double lengthSq() const { return x * x + y * y; }
    // Scales to unit length; a zero vector stays zero.
    Vec2& normalise()
    {
        double len = length();
        if (len != 0.0) {
            x /= len;
            y /= len;
        }
        return *this;
    }
    bool isNaN() const { return std::isnan(x) || std::isnan(y); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    Vec2& operator+=(Vec2 b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    static double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

    std::string toString() const;

    // Throws platform::runtime::Error("Error: Vec2 components cannot be NaN") when a component is NaN; `what`
    // names the receiving property in the message.
    static void requireNotNaN(Vec2 v, const char* what);
    static void requireNotNaN(double v, const char* what);
    // As requireNotNaN, and also refuses infinite components ("... must be finite"): body state and
    // gravity, which the engine aborts on when infinite.
    static void requireFinite(Vec2 v, const char* what);
    static void requireFinite(double v, const char* what);
};

} // namespace platform::physics

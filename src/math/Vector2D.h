#pragma once
// A mutable two-dimensional vector of doubles. Operations change the vector they are called on unless they
// say they make a new one; callers reuse vectors from frame to frame, so nothing but toString allocates.

#include "platform/geom/Point.h"

#include <memory>
#include <string>

namespace math {

class Vector2D {
public:
    static const Vector2D ORIGIN;

    Vector2D(double x = 0, double y = 0) : x(x), y(y) { }

    // Repairs NaN components to 0, logging each; false when either was NaN.
    bool validate();
    void fromPoint(const platform::geom::Point* p);
    double get_mag() const;
    double get_angle() const;
    void normalize();
    void flip();
    void add(const Vector2D& v);
    void addXY(double dx, double dy);
    void subtract(const Vector2D& v);
    void scalarDivide(double s);
    Vector2D& scale(double s);
    Vector2D& scaleInto(double s, Vector2D& out) const;
    double dot(const Vector2D& v) const;
    // Turns by `a` radians.
    void rotate(double a);
    bool equals(const Vector2D& v) const { return x == v.x && y == v.y; }
    void reset(double nx = 0, double ny = 0);
    void copy(const Vector2D* v);
    // Reads any vector type with x() and y() accessors (the physics layer's).
    template <typename V> void initFromNape(const V& v)
    {
        x = v.x();
        y = v.y();
    }
    // The distance to `v` less `offset`; 0 when there is no `v`.
    double distanceTo(const Vector2D* v, int offset = 0) const;
    // "[x, y]" with the program's number text.
    std::string toString() const;

    double x;
    double y;
};

using Vector2DPtr = std::shared_ptr<Vector2D>;

} // namespace math

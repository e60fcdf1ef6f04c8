/*
 * Arithmetic on a mutable x and y pair. Operations such as add, rotate and normalize change the
 * vector in place, while scaleInto writes its result to another one. The methods that take a
 * pointer accept null.
 */
#include "math/Vector2D.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"

#include <cmath>

namespace math {

const Vector2D Vector2D::ORIGIN(0, 0);

bool Vector2D::validate()
{
    bool ok = true;
    // Only NaN is replaced; infinities pass as valid.
    if (std::isnan(x)) {
        QLOG("Error: Invalid vector found. 'x' is NaN");
        x = 0;
        ok = false;
    }
    if (std::isnan(y)) {
        QLOG("Error: Invalid vector found. 'y' is NaN");
        y = 0;
        ok = false;
    }
    return ok;
}

void Vector2D::fromPoint(const platform::geom::Point* p)
{
    if (!p) return;
    x = p->x;
    y = p->y;
}

double Vector2D::get_mag() const
{
    return std::sqrt(x * x + y * y);
}

double Vector2D::get_angle() const
{
    // In radians from -π to π.
    return std::atan2(y, x);
}

void Vector2D::normalize()
{
    double m = get_mag();
    // A zero vector stays zero, where dividing would give NaN.
    if (m != 0) {
        x /= m;
        y /= m;
    }
}

void Vector2D::flip()
{
    // A half turn, unlike the quarter turn of Path::flip.
    x = -x;
    y = -y;
}

void Vector2D::add(const Vector2D& v)
{
    x += v.x;
    y += v.y;
}

void Vector2D::addXY(double dx, double dy)
{
    x += dx;
    y += dy;
}

void Vector2D::subtract(const Vector2D& v)
{
    x -= v.x;
    y -= v.y;
}

void Vector2D::scalarDivide(double s)
{
    // The divisor isn't checked, so callers must keep it non-zero.
    x /= s;
    y /= s;
}

Vector2D& Vector2D::scale(double s)
{
    x *= s;
    y *= s;
    return *this;
}

Vector2D& Vector2D::scaleInto(double s, Vector2D& out) const
{
    // Works even when out is this vector, since each component depends only on itself.
    out.x = x * s;
    out.y = y * s;
    return out;
}

double Vector2D::dot(const Vector2D& v) const
{
    return x * v.x + y * v.y;
}

void Vector2D::rotate(double a)
{
    // Both old values are needed after x has been overwritten.
    double ox = x, oy = y;
    x = std::cos(a) * ox - std::sin(a) * oy;
    y = std::sin(a) * ox + std::cos(a) * oy;
}

void Vector2D::reset(double nx, double ny)
{
    x = nx;
    y = ny;
}

void Vector2D::copy(const Vector2D* v)
{
    if (!v) {
        QLOG("ERROR - copy null vector");
        return;
    }
    x = v->x;
    y = v->y;
}

double Vector2D::distanceTo(const Vector2D* v, int offset) const
{
    // A null gives 0 without subtracting the offset.
    if (!v) return 0;
    double dx = x - v->x, dy = y - v->y;
    // Can be negative: distance 5 with offset 8 gives -3.
    return std::sqrt(dx * dx + dy * dy) - offset;
}

std::string Vector2D::toString() const
{
    return "[" + platform::runtime::NumberFormat::format(x) + ", " + platform::runtime::NumberFormat::format(y) + "]";
}

} // namespace math

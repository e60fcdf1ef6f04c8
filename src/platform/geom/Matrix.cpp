/*
 * Builds, combines and inverts affine transforms, and maps rectangles through them. The changing
 * operations work in place on the six fields; inverted() and operator* work on a copy and leave
 * their operands alone. Order matters throughout, since each step added is applied to the output
 * of those before it.
 */
#include "platform/geom/Matrix.h"

#include <algorithm>
#include <cmath>

namespace platform::geom {

void Matrix::translate(double dx, double dy)
{
    tx += dx;
    ty += dy;
}

void Matrix::scale(double sx, double sy)
{
    a *= sx;
    c *= sx;
    tx *= sx;
    b *= sy;
    d *= sy;
    ty *= sy;
}

void Matrix::rotate(double radians)
{
    double cs = std::cos(radians);
    double sn = std::sin(radians);
    // A positive angle turns the x axis towards the y axis: with a quarter turn, (1, 0) goes to
    // (0, 1).
    concat(Matrix(cs, sn, -sn, cs, 0, 0));
}

void Matrix::concat(const Matrix& m)
{
    // The product is built in a separate matrix because each term needs the old fields; this also
    // lets m be this same matrix.
    Matrix r;
    r.a = m.a * a + m.c * b;
    r.b = m.b * a + m.d * b;
    r.c = m.a * c + m.c * d;
    r.d = m.b * c + m.d * d;
    r.tx = m.a * tx + m.c * ty + m.tx;
    r.ty = m.b * tx + m.d * ty + m.ty;
    *this = r;
}

void Matrix::invert()
{
    double det = a * d - b * c;
    // Without a usable determinant the division below would give infinities or NaN, so every point
    // is mapped to the negated translation instead.
    if (det == 0 || !std::isfinite(det)) {
        a = b = c = d = 0;
        tx = -tx;
        ty = -ty;
        return;
    }
    Matrix r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The new translation is the old one sent through the inverted linear part and negated: scale
    // 2 with tx 10 gives r.a = 0.5 and r.tx = -5.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    *this = r;
}

Matrix Matrix::inverted() const
{
    Matrix m = *this;
    m.invert();
    return m;
}

Rectangle Matrix::transformRect(const Rectangle& r) const
{
    // After a turn or a skew, or with a negative scale, any corner can be the outermost, so all
    // four are mapped. A unit square turned by 45 degrees gets bounds about 1.414 wide.
    Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}), transformPoint({r.x, r.bottom()}),
                  transformPoint({r.right(), r.bottom()})};
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void Matrix::createGradientBox(double width, double height, double rotation, double boxTx, double boxTy)
{
    // The gradient square spans 1638.4 units; scale it to the box, turn it, then centre it on the box.
    double sx = width / 1638.4;
    double sy = height / 1638.4;
    double cs = std::cos(rotation);
    double sn = std::sin(rotation);
    a = cs * sx;
    b = sn * sx;
    c = -sn * sy;
    d = cs * sy;
    // The gradient's origin is its centre, hence the half sizes. Unturned, with width 200 and
    // boxTx 10, -819.2 lands on -100 + 110 = 10 and 819.2 on 210.
    tx = boxTx + width / 2;
    ty = boxTy + height / 2;
}

Matrix Matrix::fromTransform(double x, double y, double scaleX, double scaleY, double rotationRadians)
{
    double cs = std::cos(rotationRadians);
    double sn = std::sin(rotationRadians);
    // Each scale multiplies a whole column, (a, b) or (c, d), so it stretches along the object's
    // own axis even when the object is turned.
    return Matrix(cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y);
}

Matrix operator*(const Matrix& second, const Matrix& first)
{
    Matrix r = first;
    r.concat(second);
    return r;
}

} // namespace platform::geom

#pragma once
// A 2-D affine transform | a c tx | | b d ty |: x' = a*x + c*y + tx, y' = b*x + d*y + ty. translate, scale and
// rotate post-concatenate: they apply after the transform already held (so scale also scales the translation).
// Angles are radians here; display objects keep degrees.

#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

namespace platform::geom {

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Matrix() = default;
    Matrix(double ma, double mb, double mc, double md, double mtx, double mty)
        : a(ma), b(mb), c(mc), d(md), tx(mtx), ty(mty)
    {
    }

    void identity() { *this = Matrix(); }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    // this = this followed by m (m applies after this one).
    void concat(const Matrix& m);
    // Inverts in place; a singular matrix becomes the zero-scale matrix at its translation's inverse origin.
    void invert();
    Matrix inverted() const;
    Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Transform without the translation.
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // Bounds of the transformed rectangle.
    Rectangle transformRect(const Rectangle& r) const;
    // The box a linear gradient is laid along: the unit gradient square (-819.2 .. 819.2) mapped onto
    // (tx, ty, width, height) turned by `rotation` radians about the box centre.
    void createGradientBox(double width, double height, double rotation = 0, double boxTx = 0, double boxTy = 0);
    // Scale, turn, then move: the transform of a display object.
    static Matrix fromTransform(double x, double y, double scaleX, double scaleY, double rotationRadians);

    bool operator==(const Matrix& m) const
    {
        return a == m.a && b == m.b && c == m.c && d == m.d && tx == m.tx && ty == m.ty;
    }
};

// Product: first `first`, then `second`.
Matrix operator*(const Matrix& second, const Matrix& first);

} // namespace platform::geom

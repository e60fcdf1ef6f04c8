/*
 * Pins down the arithmetic of rectangles, matrices and colour transforms with small hand-computed
 * cases. The tests share no state, so they can run in any order. Matrix results that go through
 * sines or divisions are compared within a tolerance, while edge rules and packed colours must
 * match exactly.
 */
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::geom;

TEST(Rectangle, ContainsAndIntersectsEdgeRules)
{
    // Covers x from 10 up to 30 and y from 10 up to 20. The left and top edges belong to it, the
    // right and bottom ones do not.
    Rectangle r(10, 10, 20, 10);
    struct Case {
        double x, y;
        bool inside;
    } points[] = {{10, 10, true}, {29.9, 19.9, true}, {30, 15, false}, {15, 20, false}, {9.99, 15, false}};
    for (const auto& c : points) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(r.contains(c.x, c.y), c.inside);
    }
    struct Pair {
        Rectangle other;
        bool intersects;
    } pairs[] = {
        {{20, 15, 50, 50}, true}, {{30, 10, 5, 5}, false}, // touching the right edge
        {{10, 20, 5, 5}, false}, // touching the bottom edge
        {{15, 12, -5, 5}, false}, // negative width never intersects
        {{0, 0, 100, 100}, true}, {{12, 12, 0, 3}, false},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << p.other.x << "," << p.other.y << "," << p.other.width);
        EXPECT_EQ(r.intersects(p.other), p.intersects);
        EXPECT_EQ(p.other.intersects(r), p.intersects);
    }
    EXPECT_EQ(Rectangle(0, 0, 10, 10).intersection({5, 5, 10, 10}), Rectangle(5, 5, 5, 5));
    EXPECT_EQ(Rectangle(0, 0, 10, 10).unionWith({}), Rectangle(0, 0, 10, 10));
    // A negative size is folded back over the origin: x 10 with width -4 becomes x 10 - 4 = 6 with
    // width 4.
    EXPECT_EQ(Rectangle(10, 10, -4, -6).normalized(), Rectangle(6, 4, 4, 6));
}

TEST(Matrix, OperationsPostConcatenate)
{
    Matrix m;
    m.translate(10, 0);
    m.scale(2, 2); // scales the translation too
    Point p = m.transformPoint({1, 1});
    // Translate, then scale: (1 + 10) * 2 = 22. The opposite order would give 1 * 2 + 10 = 12.
    EXPECT_DOUBLE_EQ(p.x, 22);
    EXPECT_DOUBLE_EQ(p.y, 2);

    Matrix r;
    r.rotate(M_PI / 2); // clockwise on a y-down stage: right turns to down
    Point q = r.transformPoint({1, 0});
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);

    Matrix t = Matrix::fromTransform(5, 6, 2, 3, M_PI / 2);
    Point back = t.inverted().transformPoint(t.transformPoint({7, -2}));
    EXPECT_NEAR(back.x, 7, 1e-9);
    EXPECT_NEAR(back.y, -2, 1e-9);

    // The quarter turn takes (x, y) to (-y, x), so y from 0 to 20 becomes x from -20 to 0, and
    // width and height trade places.
    Rectangle b = r.transformRect({0, 0, 10, 20});
    EXPECT_NEAR(b.x, -20, 1e-9);
    EXPECT_NEAR(b.width, 20, 1e-9);
    EXPECT_NEAR(b.height, 10, 1e-9);

    // The determinant is 0 * 0 - 0 * 0 = 0, so no inverse exists.
    Matrix singular(0, 0, 0, 0, 3, 4);
    singular.invert(); // must not divide by zero
    EXPECT_TRUE(std::isfinite(singular.tx));
}

TEST(Matrix, GradientBoxMapsTheUnitSquareOntoTheBox)
{
    Matrix g;
    g.createGradientBox(100, 50, 0, 10, 20);
    Point left = g.transformPoint({-819.2, -819.2});
    Point right = g.transformPoint({819.2, 819.2});
    EXPECT_NEAR(left.x, 10, 1e-9);
    EXPECT_NEAR(left.y, 20, 1e-9);
    EXPECT_NEAR(right.x, 110, 1e-9);
    EXPECT_NEAR(right.y, 70, 1e-9);
}

TEST(ColorTransform, ApplyClampsAndSilhouettes)
{
    struct Case {
        ColorTransform ct;
        // Alpha sits in the top byte. Results are clamped to 0..255 and fractions cut off: 255 *
        // 0.5 = 127.5 gives 0x7F, and 0x10 + 300 gives 0xFF.
        uint32_t in, out;
    } cases[] = {
        {ColorTransform(), 0x80112233, 0x80112233},
        {ColorTransform(2, 2, 2, 1), 0xFF80FF10, 0xFFFFFF20},
        {ColorTransform(-1, 1, 1, 1), 0xFF102030, 0xFF002030},
        {ColorTransform(1, 1, 1, 0.5), 0xFF000000, 0x7F000000},
        {ColorTransform(1, 1, 1, 1, 300, -300, 0, 0), 0x10101010, 0x10FF0010},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in);
        EXPECT_EQ(c.ct.apply(c.in), c.out);
    }
    ColorTransform silhouette;
    silhouette.setColor(0x00FF00);
    EXPECT_EQ(silhouette.apply(0x80123456), 0x8000FF00u);
    EXPECT_EQ(silhouette.color(), 0x00FF00u);

    ColorTransform a(0.5, 1, 1, 1, 10, 0, 0, 0), b(2, 1, 1, 1, 5, 0, 0, 0);
    ColorTransform chained = a;
    chained.concat(b);
    // Red 0x64 is 100: a gives 100 * 0.5 + 10 = 60, then b gives 60 * 2 + 5 = 125. Chaining them
    // the other way round would end at 112.5.
    EXPECT_EQ(chained.apply(0xFF640000), b.apply(a.apply(0xFF640000)));
}

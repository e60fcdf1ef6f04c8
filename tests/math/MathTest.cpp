/*
 * Checks the math helpers against worked values and their edge inputs: zero vectors, NaN, null,
 * empty grids, and integers at the limit. The tests share no state, and those that expect a
 * message open a log capture before the call that writes it. Some results are compared to the last
 * few bits, so reordering the arithmetic in a helper can fail a test.
 */
#include "math/Fast.h"
#include "math/GridUtils.h"
#include "math/Path.h"
#include "math/Size.h"
#include "math/Vector2D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace math;

TEST(Vector2D, ArithmeticAndText)
{
    Vector2D v(3, 4);
    EXPECT_DOUBLE_EQ(v.get_mag(), 5);
    v.normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    // Length 0 would make each component 0/0, which is NaN, and NaN equals nothing, so this fails
    // if normalize divides without a check.
    Vector2D zero;
    zero.normalize();
    EXPECT_TRUE(zero.equals(Vector2D(0, 0)));

    Vector2D r(1, 0);
    r.rotate(M_PI / 2);
    // The cosine of M_PI / 2 in doubles is about 6.1e-17, not 0; a rotate that rounded its result
    // would fail here.
    EXPECT_DOUBLE_EQ(r.x, 6.123233995736766e-17);
    EXPECT_DOUBLE_EQ(r.y, 1);
    EXPECT_DOUBLE_EQ(Vector2D(0, 1).get_angle(), M_PI / 2);

    Vector2D s(1, 2);
    EXPECT_EQ(&s.scale(2), &s);
    EXPECT_TRUE(s.equals(Vector2D(2, 4)));

    Vector2D o(0, 0), p(3, 4);
    // The points are 5 apart and the second argument is taken off: 5 - 2 = 3.
    EXPECT_DOUBLE_EQ(o.distanceTo(&p, 2), 3);
    EXPECT_DOUBLE_EQ(o.distanceTo(nullptr), 0);
    EXPECT_EQ(Vector2D(1, 0.5).toString(), "[1, 0.5]");
    EXPECT_EQ(Vector2D(0.00001, 1e15).toString(), "[1e-05, 1e+15]");
    EXPECT_TRUE(Vector2D(3).equals(Vector2D(3, 0)));
}

TEST(Vector2D, ValidateRepairsAndLogs)
{
    testsupport::LogCapture log;
    Vector2D v(NAN, 2);
    EXPECT_FALSE(v.validate());
    EXPECT_TRUE(v.equals(Vector2D(0, 2)));
    EXPECT_EQ(log.lines().size(), 1u);
    Vector2D w(NAN, NAN);
    EXPECT_FALSE(w.validate());
    EXPECT_TRUE(log.contains("'x' is NaN"));
    EXPECT_TRUE(log.contains("'y' is NaN"));
    // One line from v plus two from w, since each NaN component is logged by itself.
    EXPECT_EQ(log.lines().size(), 3u);
    log.clear();
    w.copy(nullptr);
    EXPECT_TRUE(log.contains("ERROR - copy null vector"));
}

TEST(Size, AliasesAndText)
{
    Size s(4, 3);
    EXPECT_EQ(s.get_x(), 4);
    EXPECT_EQ(s.get_y(), 3);
    s.set_y(7);
    EXPECT_EQ(s.get_h(), 7);
    EXPECT_TRUE(s.equals(4, 7));
    EXPECT_EQ(Size(10, 20).toString(), "[Size] w:10 h:20");
}

TEST(Path, BezierSamplingAndBands)
{
    // The third argument is the control point: at 0.5, x = 0.25*0 + 0.5*1 + 0.25*2 = 1 and y =
    // 0.5*2 = 1.
    auto mid = Path::quadraticBezier(Vector2D(0, 0), Vector2D(2, 0), Vector2D(1, 2), 0.5);
    EXPECT_DOUBLE_EQ(mid->x, 1);
    EXPECT_DOUBLE_EQ(mid->y, 1);

    Path two(2);
    two.nodes[1].position->reset(10, 0);
    auto twelve = two.segmentCurve(12);
    EXPECT_EQ(twelve.size(), 13u);
    EXPECT_EQ(twelve.back(), two.nodes[1].position) << "the last node's own position object";
    // Ten additions of 0.1 give 0.9999999999999999, so one more sample fits before the end: 11
    // samples plus the last node make 12.
    EXPECT_EQ(two.segmentCurve().size(), 12u) << "default 10 segments accumulate to just below 1";
    Path six(6);
    // Five spans of 12 samples, plus the last node: 5*12 + 1 = 61.
    EXPECT_EQ(six.segmentCurve(12).size(), 61u);

    Vector2D f(1, 0);
    Path::flip(f);
    EXPECT_TRUE(f.equals(Vector2D(0, -1)));
    auto d = Path::vectTo(Vector2D(1, 1), Vector2D(4, 5));
    EXPECT_TRUE(d->equals(Vector2D(3, 4)));

    std::vector<Vector2DPtr> line = {std::make_shared<Vector2D>(0, 0), std::make_shared<Vector2D>(10, 0),
                                     std::make_shared<Vector2D>(20, 0)};
    std::vector<Vector2DPtr> band;
    Path::extrudeVectPath(line, 5, band);
    ASSERT_EQ(band.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(band[k]->x, 10.0 * k);
        EXPECT_DOUBLE_EQ(band[k]->y, -5);
    }
    line.pop_back();
    // The band still holds three points from the call above, so an empty result also shows that
    // the output is cleared.
    Path::extrudeVectPath(line, 5, band);
    EXPECT_TRUE(band.empty()) << "fewer than three points give an empty band";

    auto extruded = six.extrude(10);
    EXPECT_EQ(extruded.size(), 6u);
    EXPECT_TRUE(six.nodes[0].position->equals(Vector2D(0, 0))) << "the path itself is unchanged";
    EXPECT_TRUE(Path(1).extrude(3).empty());
}

TEST(GridUtils, GridsAndSnapping)
{
    struct GridCase {
        int n;
        // Columns are the square root rounded up, rows are n / columns rounded up: 10 gives 4
        // columns, and 10/4 = 2.5 gives 3 rows.
        double cols, rows;
    } grids[] = {{5, 3, 2}, {7, 3, 3}, {9, 3, 3}, {10, 4, 3}, {2, 2, 1}, {1, 1, 1}, {0, 0, 0}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.n);
        auto p = GridUtils::calcGrid(g.n);
        EXPECT_EQ(p.x, g.cols);
        EXPECT_EQ(p.y, g.rows);
    }
    auto p = GridUtils::gridPos(7, 3);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    testsupport::LogCapture log;
    auto origin = GridUtils::gridPos(7, 0);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_FALSE(log.lines().empty());

    struct SnapCase {
        // Halves go towards positive infinity: 15 becomes 20, but -15 becomes -10.
        int v, step, out;
    } snaps[] = {{14, 10, 10}, {15, 10, 20}, {-15, 10, -10}, {0, 32, 0}, {47, 32, 32}, {48, 32, 64}};
    for (const auto& s : snaps) {
        SCOPED_TRACE(s.v);
        EXPECT_EQ(GridUtils::snapTo(s.v, s.step), s.out);
    }
}

TEST(Fast, HelpersAndConstants)
{
    EXPECT_EQ(Fast::sign(-0.0), 0);
    EXPECT_EQ(Fast::sign(NAN), 0);
    EXPECT_EQ(Fast::sign(-3), -1);
    EXPECT_EQ(Fast::fastFloor(2.9), 2);
    // Despite the name it cuts towards zero; a true floor would give -3.
    EXPECT_EQ(Fast::fastFloor(-2.9), -2);
    EXPECT_EQ(Fast::fastFloor(NAN), 0);
    EXPECT_EQ(Fast::fastFloor(1e20), Fast::INT_MAX_VALUE);
    // The smallest int has no positive counterpart, so it comes back unchanged and still negative.
    EXPECT_EQ(Fast::fastAbs(Fast::INT_MIN_VALUE), Fast::INT_MIN_VALUE);
    EXPECT_DOUBLE_EQ(Fast::toDegrees(Fast::PI), 180);
    EXPECT_DOUBLE_EQ(Fast::toRadians(180), Fast::PI);
    EXPECT_TRUE(std::isnan(Fast::max_Float(NAN, NAN)));
    EXPECT_EQ(Fast::max_Float(NAN, 2), 2);
    uint64_t bits;
    double max = Fast::FLOAT_MAX;
    std::memcpy(&bits, &max, sizeof bits);
    // The bits are compared because the constant lies 29 steps below the largest double, which
    // ends in FF where this ends in E2.
    EXPECT_EQ(bits, 0x7FEFFFFFFFFFFFE2ull);
}

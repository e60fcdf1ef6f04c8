#include "platform/physics/GeomPoly.h"
#include "platform/physics/MarchingSquares.h"
#include "platform/physics/Polygon.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace platform::physics;

namespace {

// The outline pipeline: trace, then per outline simplify by 1.5 px and split into convex pieces.
std::vector<GeomPoly> convexCover(const MarchingSquares::IsoFunction& iso, const AABB& bounds, int quality = 2)
{
    std::vector<GeomPoly> pieces;
    for (const GeomPoly& outline : MarchingSquares::run(iso, bounds, Vec2(4, 4), quality))
        for (GeomPoly& piece : outline.simplify(1.5).convexDecomposition()) pieces.push_back(std::move(piece));
    return pieces;
}

bool covered(const std::vector<GeomPoly>& pieces, Vec2 p)
{
    for (const GeomPoly& piece : pieces)
        if (piece.contains(p)) return true;
    return false;
}

// An image described by an alpha function, sampled the way a bitmap's alpha is: pixel values at pixel
// corners, bilinear in between, transparent outside, iso = threshold - alpha.
MarchingSquares::IsoFunction alphaIso(int width, int height, std::function<int(int, int)> alpha)
{
    return [=](double x, double y) {
        int ix = std::clamp(static_cast<int>(x), 0, width - 1);
        int iy = std::clamp(static_cast<int>(y), 0, height - 1);
        auto a = [&](int i, int j) {
            return 128.0 - ((i < 0 || j < 0 || i >= width || j >= height) ? 0 : alpha(i, j));
        };
        double fx = x - ix, fy = y - iy;
        return a(ix, iy) * (1 - fx) * (1 - fy) + a(ix + 1, iy) * fx * (1 - fy) + a(ix, iy + 1) * (1 - fx) * fy +
               a(ix + 1, iy + 1) * fx * fy;
    };
}

} // namespace

TEST(Outline, FilledCircleIsCoveredWithinOneAndAHalfPixels)
{
    const Vec2 c(40, 40);
    const double r = 25;
    auto iso = [&](double x, double y) { return std::hypot(x - c.x, y - c.y) - r; };
    auto pieces = convexCover(iso, AABB(0, 0, 80, 80));
    ASSERT_FALSE(pieces.empty());
    double area = 0;
    for (const GeomPoly& p : pieces) {
        area += p.area();
        for (const Vec2& v : p.vertices()) EXPECT_NEAR(std::hypot(v.x - c.x, v.y - c.y), r, 1.5);
        // Each piece must be accepted as a shape.
        EXPECT_NO_THROW(Polygon::create(p));
    }
    for (int k = 0; k < 72; ++k) {
        double t = k * std::numbers::pi / 36;
        Vec2 dir(std::cos(t), std::sin(t));
        EXPECT_TRUE(covered(pieces, c + dir * (r - 1.5))) << k;
        EXPECT_FALSE(covered(pieces, c + dir * (r + 1.5))) << k;
    }
    EXPECT_GT(area, std::numbers::pi * (r - 1.5) * (r - 1.5));
    EXPECT_LT(area, std::numbers::pi * r * r);
}

TEST(Outline, RefinementBringsCrossingsCloserToTheOutline)
{
    const double r = 13.3;
    auto iso = [&](double x, double y) { return (x - 20) * (x - 20) + (y - 20) * (y - 20) - r * r; };
    auto worst = [&](int quality) {
        double err = 0;
        for (const GeomPoly& outline : MarchingSquares::run(iso, AABB(0, 0, 40, 40), Vec2(4, 4), quality))
            for (const Vec2& v : outline.vertices()) err = std::max(err, std::fabs(std::hypot(v.x - 20, v.y - 20) - r));
        return err;
    };
    double linear = worst(0), refined = worst(2);
    EXPECT_GT(linear, 0.05);
    EXPECT_LT(refined, linear / 4);
}

TEST(Outline, ConcaveSpriteIsCoveredWithinOneAndAHalfPixels)
{
    // A 48 x 40 block with a notch 16 wide and 24 deep cut from the top middle: a "U".
    auto opaque = [](int i, int j) { return i < 48 && j < 40 && !(i >= 16 && i < 32 && j < 24); };
    auto iso = alphaIso(48, 40, [&](int i, int j) { return opaque(i, j) ? 255 : 0; });
    auto pieces = convexCover(iso, AABB(0, 0, 48, 40));
    ASSERT_GE(pieces.size(), 2u);
    // With the pixel values at pixel corners the true outline runs half a pixel up and left of the pixel
    // edges; test points 1.5 px off it on both sides.
    auto edgeInside = [&](double x, double y) { return covered(pieces, Vec2(x - 0.5, y - 0.5)); };
    for (double t = 4; t <= 44; t += 2) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(edgeInside(t, 38.5)); // bottom edge, inside
        EXPECT_FALSE(edgeInside(t, 41.5)); // below it
        if (t < 36) {
            EXPECT_TRUE(edgeInside(1.5, t)); // left edge
            EXPECT_FALSE(edgeInside(-1.5, t));
            EXPECT_TRUE(edgeInside(46.5, t)); // right edge
            EXPECT_FALSE(edgeInside(49.5, t));
        }
        if (t < 22) {
            EXPECT_TRUE(edgeInside(14.5, t)); // the notch's walls
            EXPECT_FALSE(edgeInside(17.5, t));
            EXPECT_FALSE(edgeInside(30.5, t));
            EXPECT_TRUE(edgeInside(33.5, t));
        }
    }
    EXPECT_FALSE(edgeInside(24, 12)); // the middle of the notch stays open
    for (const GeomPoly& p : pieces) EXPECT_NO_THROW(Polygon::create(p));
}

TEST(Outline, SeparateIslandsGiveSeparateOutlines)
{
    auto iso = alphaIso(40, 20, [](int i, int j) {
        bool a = i >= 2 && i < 12 && j >= 4 && j < 14;
        bool b = i >= 25 && i < 37 && j >= 2 && j < 18;
        return (a || b) ? 255 : 0;
    });
    auto outlines = MarchingSquares::run(iso, AABB(0, 0, 40, 20));
    EXPECT_EQ(outlines.size(), 2u);
    auto pieces = convexCover(iso, AABB(0, 0, 40, 20));
    EXPECT_TRUE(covered(pieces, Vec2(7, 9)));
    EXPECT_TRUE(covered(pieces, Vec2(31, 10)));
    EXPECT_FALSE(covered(pieces, Vec2(18, 10)));
}

TEST(Outline, RegionsCutByTheBoundsCloseAlongThem)
{
    // Inside everywhere: the outline is the bounds themselves.
    auto outlines = MarchingSquares::run([](double, double) { return -1.0; }, AABB(0, 0, 16, 12));
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(outlines[0].area(), 16 * 12, 1.0);
    // Outside everywhere: nothing.
    EXPECT_TRUE(MarchingSquares::run([](double, double) { return 1.0; }, AABB(0, 0, 16, 12)).empty());
}

TEST(Outline, RefusedInputsAndPropagatedErrors)
{
    auto iso = [](double, double) { return -1.0; };
    struct Case {
        AABB bounds;
        Vec2 cell;
        int quality;
    } cases[] = {
        {AABB(0, 0, NAN, 10), Vec2(4, 4), 2}, {AABB(0, 0, -1, 10), Vec2(4, 4), 2},
        {AABB(0, 0, 10, 10), Vec2(0, 4), 2},  {AABB(0, 0, 10, 10), Vec2(4, INFINITY), 2},
        {AABB(0, 0, 10, 10), Vec2(4, 4), -1}, {AABB(0, 0, 1e7, 1e7), Vec2(1, 1), 2},
    };
    for (const Case& c : cases)
        EXPECT_THROW(MarchingSquares::run(iso, c.bounds, c.cell, c.quality), platform::runtime::Error);
    // An error of the iso function reaches the caller.
    auto failing = [](double x, double) -> double {
        if (x > 8) throw platform::runtime::Error("pixels unreadable");
        return -1.0;
    };
    try {
        MarchingSquares::run(failing, AABB(0, 0, 16, 16));
        FAIL() << "expected the iso error";
    } catch (const platform::runtime::Error& e) {
        EXPECT_STREQ(e.what(), "pixels unreadable");
    }
}

TEST(Outline, SimplificationAndDecompositionRefuseDegenerateOutlines)
{
    GeomPoly sliver({Vec2(0, 0), Vec2(10, 0.2), Vec2(20, 0)});
    EXPECT_THROW(sliver.simplify(1.5), platform::runtime::Error);
    GeomPoly line({Vec2(0, 0), Vec2(10, 0), Vec2(20, 0)});
    EXPECT_THROW(line.convexDecomposition(), platform::runtime::Error);
    EXPECT_THROW(GeomPoly({Vec2(0, 0), Vec2(1, 1)}).simplify(1.5), platform::runtime::Error);
    EXPECT_THROW(GeomPoly({Vec2(0, 0), Vec2(NAN, 1), Vec2(3, 3)}).convexDecomposition(), platform::runtime::Error);

    // A square with a bump smaller than the tolerance simplifies to the square.
    GeomPoly bumpy({Vec2(0, 0), Vec2(10, 0), Vec2(20, 0.5), Vec2(30, 0), Vec2(30, 30), Vec2(0, 30)});
    GeomPoly simple = bumpy.simplify(1.5);
    EXPECT_EQ(simple.size(), 4u);
    EXPECT_NEAR(simple.area(), 900, 1e-9);
}

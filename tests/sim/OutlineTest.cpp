// Outline colliders: the alpha iso function, tracing L-shaped and two-island sprites into convex pieces that
// cover the opaque area, and the circle a sprite that cannot be traced falls back to.

#include "platform/display/BitmapData.h"
#include "platform/physics/Circle.h"
#include "platform/physics/Polygon.h"
#include "sim/BitmapDataIso.h"
#include "sim/IsoBody.h"
#include "sim/SimFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::display::BitmapData;
using platform::physics::Vec2;
using simtest::SimFixture;

namespace {

TEST(BitmapDataIso, AlphaBelowTheThresholdIsBilinearBetweenPixelCorners)
{
    auto bitmap = BitmapData::create(4, 2, true, 0);
    bitmap->setPixel32(0, 0, 0xFF000000);
    bitmap->setPixel32(2, 0, 0x80FFFFFF);
    bitmap->setPixel32(0, 1, 0xFF000000);
    sim::BitmapDataIso iso(bitmap);
    EXPECT_EQ(iso.bounds.width, 4);
    EXPECT_EQ(iso.bounds.height, 2);
    struct Case {
        double x, y, value;
    };
    const Case cases[] = {
        {0, 0, -127},   {1, 0, 128},     {2, 0, 0},           {0.5, 0, 0.5}, // halfway between alpha 255 and alpha 0
        {4, 0, 128}, // beyond the right edge: the transparent column past the bitmap
        {0, 0.5, -127}, {3.5, 1.5, 128}, {-1, 0, -127 - 255}, // negative coordinates extrapolate from the first pixels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_DOUBLE_EQ(iso.iso(c.x, c.y), c.value);
    }
    // The outline crosses the first row just left of the middle.
    const double crossing = 127.0 / 255;
    EXPECT_NEAR(iso.iso(crossing, 0), 0, 1e-9);

    sim::BitmapDataIso empty(nullptr);
    EXPECT_EQ(empty.iso(3, 3), 128);
    EXPECT_EQ(iso.graphic()->bitmapData(), bitmap);
}

// The pieces cover the opaque area to within the tracing tolerance: every point two pixels or more inside it
// lies in some piece, and no piece reaches a point two pixels or more outside it.
void expectCovers(const platform::physics::Body& body, const BitmapData& bitmap)
{
    std::vector<std::vector<Vec2>> pieces;
    for (const auto& shape : body.shapes()) {
        ASSERT_TRUE(shape->isPolygon());
        for (const auto& piece : static_cast<const platform::physics::Polygon&>(*shape).convexPieces())
            pieces.push_back(piece);
    }
    auto inside = [&](Vec2 p) {
        for (const auto& piece : pieces) {
            bool in = true;
            for (size_t i = 0; i < piece.size() && in; ++i) {
                Vec2 a = piece[i], b = piece[(i + 1) % piece.size()];
                double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                in = cross >= -1e-6 || std::abs(cross) < 1e-6;
            }
            if (in) return true;
            // Either winding.
            in = true;
            for (size_t i = 0; i < piece.size() && in; ++i) {
                Vec2 a = piece[i], b = piece[(i + 1) % piece.size()];
                in = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) <= 1e-6;
            }
            if (in) return true;
        }
        return false;
    };
    // The iso function puts pixel (i, j) at the point (i, j); a pixel well inside the opaque area must be
    // covered, one well outside must not.
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            bool opaque = (bitmap.getPixel32(x, y) >> 24) > 128;
            bool deepInside = opaque;
            bool farOutside = !opaque;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    bool o = (bitmap.getPixel32(x + dx, y + dy) >> 24) > 128;
                    if (!o) deepInside = false;
                    if (o) farOutside = false;
                }
            if (deepInside) {
                EXPECT_TRUE(inside(Vec2(x, y))) << "opaque point " << x << ", " << y << " not covered";
            }
            if (farOutside) {
                EXPECT_FALSE(inside(Vec2(x, y))) << "point " << x << ", " << y << " covered";
            }
        }
    }
}

TEST(IsoBody, TracesAnLShapeAndTwoIslandsIntoConvexPieces)
{
    auto lShape = BitmapData::create(40, 40, true, 0);
    lShape->fillRect({4, 4, 10, 32}, 0xFF000000);
    lShape->fillRect({4, 26, 32, 10}, 0xFF000000);
    auto islands = BitmapData::create(48, 24, true, 0);
    islands->fillRect({2, 4, 12, 12}, 0xFF000000);
    islands->fillRect({30, 6, 14, 14}, 0xFF000000);
    struct Case {
        const char* name;
        std::shared_ptr<BitmapData> bitmap;
        double area;
        size_t minShapes;
    };
    const Case cases[] = {{"L", lShape, 10 * 32 + 22 * 10, 2}, {"two islands", islands, 144 + 196, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::BitmapDataIso iso(c.bitmap);
        auto body = sim::IsoBody::run([&](double x, double y) { return iso.iso(x, y); }, iso.bounds);
        ASSERT_GE(body->shapes().size(), c.minShapes);
        double area = 0;
        for (const auto& shape : body->shapes()) area += shape->area();
        // Within 1.5 px of the outline all round.
        const double perimeter = 4 * std::sqrt(c.area) * 1.5;
        EXPECT_NEAR(area, c.area, perimeter * 1.5);
        expectCovers(*body, *c.bitmap);
    }
    // The islands lie apart: at least one piece on each side of the gap.
    sim::BitmapDataIso iso(islands);
    auto body = sim::IsoBody::run([&](double x, double y) { return iso.iso(x, y); }, iso.bounds, Vec2(4, 4), 0);
    bool left = false, right = false;
    for (const auto& shape : body->shapes()) {
        auto b = shape->bounds();
        if (b.maxX() < 20) left = true;
        if (b.minX() > 20) right = true;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST(IsoBody, TransparentRectangleGivesABodyWithoutShapesQuietly)
{
    testsupport::LogCapture log;
    sim::BitmapDataIso iso(BitmapData::create(16, 16, true, 0));
    auto body = sim::IsoBody::run([&](double x, double y) { return iso.iso(x, y); }, iso.bounds);
    EXPECT_TRUE(body->shapes().empty());
    EXPECT_TRUE(log.lines().empty());
}

class OutlineBodies : public SimFixture { };

TEST_F(OutlineBodies, PolygonColliderFollowsTheSpriteAlignedOnTheEntity)
{
    auto bitmap = BitmapData::create(40, 40, true, 0);
    bitmap->fillRect({4, 4, 10, 32}, 0xFF000000);
    bitmap->fillRect({4, 26, 32, 10}, 0xFF000000);
    auto image = assets::Image::create(bitmap);
    image->cacheBounds();
    ASSERT_EQ(image->bounds, platform::geom::Rectangle(4, 4, 32, 32));
    auto& cls = makeClass(image);
    cls.collider = "polygon";
    cls.moves = true;
    cls.friction = 0.3;
    cls.solid = false;
    auto e = spawn(cls, 0, 0);
    auto& body = bodyOf(*e);
    EXPECT_EQ(body.type(), platform::physics::BodyType::DYNAMIC);
    EXPECT_EQ(body.space(), sim->space.get());
    ASSERT_GE(body.shapes().size(), 2u);
    // The shapes' joint box starts at (-w/2, -h/2) around the body position (displayPos + bound centre).
    EXPECT_EQ(body.position(), Vec2(20, 20));
    auto box = body.bounds();
    EXPECT_NEAR(box.x, 20 - 16, 1e-9);
    EXPECT_NEAR(box.y, 20 - 16, 1e-9);
    EXPECT_NEAR(box.width, 32, 3);
    for (const auto& shape : body.shapes()) {
        EXPECT_EQ(shape->material()->dynamicFriction(), 0.3);
        EXPECT_TRUE(shape->sensorEnabled());
    }
    EXPECT_TRUE(body.cbTypes().has(cls.collisionType));
}

TEST_F(OutlineBodies, SpriteThatCannotBeTracedFallsBackToACircle)
{
    auto image = assets::Image::create(BitmapData::create(32, 32, true, 0x40FF0000));
    image->cacheBounds();
    auto& cls = makeClass(image);
    cls.collider = "polygon";
    testsupport::LogCapture log;
    auto e = spawn(cls);
    auto& body = bodyOf(*e);
    ASSERT_EQ(body.shapes().size(), 1u);
    ASSERT_TRUE(body.shapes()[0]->isCircle());
    EXPECT_EQ(static_cast<const platform::physics::Circle&>(*body.shapes()[0]).radius(),
              std::max(1, image->boundRadius));
    EXPECT_EQ(log.count("Exception - unable to create poly collider: "), 1u);
    EXPECT_TRUE(log.hasMessage(
        "Exception - unable to create poly collider: Error: Body bounds only makes sense if it contains shapes"));
    EXPECT_EQ(body.space(), sim->space.get());
    EXPECT_GT(body.mass(), 0);
}

} // namespace

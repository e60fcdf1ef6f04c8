/*
 * Draws a circle and a box through the debug renderer, then checks the recorded primitives and the
 * bounds of the display's graphics. Each picture takes clear, draw and flush in that order. The
 * second picture reuses the same space with its bodies still in it, so the empty result rests on
 * the clear and on the body drawing switch alone.
 */
#include "platform/physics/ShapeDebug.h"

#include "PhysicsTestSupport.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

using namespace physicstest;

TEST(ShapeDebug, DrawsEveryShapeOfTheSpaceIntoItsDisplay)
{
    auto space = Space::create();
    ball(*space, BodyType::DYNAMIC, Vec2(50, 40), 10);
    box(*space, BodyType::STATIC, Vec2(100, 200), 80, 20);
    auto debug = ShapeDebug::create(640, 384);
    EXPECT_EQ(debug->thickness(), 1.0);
    EXPECT_TRUE(debug->drawBodies());
    debug->clear();
    debug->draw(*space);
    debug->flush();
    const auto& prims = debug->primitives();
    ASSERT_EQ(prims.size(), 2u);
    int circles = 0, polygons = 0;
    for (const auto& p : prims) {
        if (p.kind == DebugPrimitive::Kind::CIRCLE) {
            ++circles;
            EXPECT_EQ(p.points[0], Vec2(50, 40));
            EXPECT_DOUBLE_EQ(p.radius, 10);
        } else if (p.kind == DebugPrimitive::Kind::POLYGON) {
            ++polygons;
            EXPECT_EQ(p.points.size(), 4u);
        }
        // Dark outlines against the white background.
        EXPECT_LT(p.lineColour & 0xFFu, 0x80u);
    }
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(polygons, 1);
    // The circle spans 40..60 by 30..50 and the box 60..140 by 190..210, so the union runs from
    // (40, 30) to (140, 210). The tolerance of 1 leaves room for the outline's width.
    auto bounds = debug->display()->graphics()->bounds();
    EXPECT_NEAR(bounds.x, 40, 1.0);
    EXPECT_NEAR(bounds.y, 30, 1.0);
    EXPECT_NEAR(bounds.right(), 140, 1.0);
    EXPECT_NEAR(bounds.bottom(), 210, 1.0);

    // A redraw starts afresh; with body drawing off it stays empty.
    debug->clear();
    debug->setDrawBodies(false);
    debug->draw(*space);
    debug->flush();
    EXPECT_TRUE(debug->primitives().empty());
    EXPECT_TRUE(debug->display()->graphics()->isEmpty());
}

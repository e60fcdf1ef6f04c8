/*
 * Checks that shapes keep their local geometry and that a body derives its mass and bounds from
 * them. Transforms made through a body rewrite the local coordinates of its shapes, so the steps
 * inside a test build on each other and an expected number starts from the state before it. Some
 * tests look past the wrapper at the engine body or engine shapes, to show that the values there
 * follow too.
 */
#include "PhysicsTestSupport.h"
#include "platform/physics/GeomPoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace physicstest;

TEST(Shape, RectKeepsItsCornersAndBoxIsCentred)
{
    // The arguments are x, y, width and height: -16 + 32 = 16 and -32 + 64 = 32 give the far
    // corner. The list starts at (x, y), and its order is compared as well.
    auto r = Polygon::rect(-16, -32, 32, 64);
    EXPECT_EQ(r->localVerts(), (std::vector<Vec2>{Vec2(-16, -32), Vec2(16, -32), Vec2(16, 32), Vec2(-16, 32)}));
    auto b = Polygon::box(10, 4);
    EXPECT_EQ(b->localVerts().front(), Vec2(-5, -2));
    EXPECT_DOUBLE_EQ(b->area(), 40);
    EXPECT_EQ(b->localCOM(), Vec2(0, 0));
}

TEST(Shape, MassFollowsAreaAndDensityThroughEveryChange)
{
    auto material = Material::create(0, 1, 2, 2, 0);
    auto body = Body::create(BodyType::DYNAMIC, Vec2(100, 100));
    body->addShape(Polygon::box(10, 10, material));
    // The fourth material argument is the density: 10 x 10 x 2 = 200. Scaling by 2 and 3 makes the
    // box 20 x 30, so the mass is 600 x 2 = 1200 and the left edge lies at 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(body->mass(), 200);
    body->scaleShapes(2, 3);
    EXPECT_NEAR(body->mass(), 1200, 1e-9);
    AABB b = body->bounds();
    EXPECT_NEAR(b.width, 20, 1e-9);
    EXPECT_NEAR(b.height, 30, 1e-9);
    EXPECT_NEAR(b.x, 90, 1e-9);
    // The scale is relative to the present size.
    body->scaleShapes(0.5, 1.0 / 3.0);
    EXPECT_NEAR(body->mass(), 200, 1e-9);
    // A shared material reaches every shape that uses it.
    auto other = Body::create();
    other->addShape(Circle::create(1, Vec2(), material));
    material->setDensity(1);
    EXPECT_NEAR(body->mass(), 100, 1e-9);
    EXPECT_NEAR(other->mass(), std::numbers::pi, 1e-9);
    body->setShapeMaterials(Material::create(0, 1, 2, 3, 0));
    EXPECT_NEAR(body->mass(), 300, 1e-9);

    // The engine sees the same mass once the body is in a space.
    auto space = Space::create();
    // The mass is 10 x 10 x 3 = 300 on joining. The scaling below happens inside the space and
    // must reach the engine as 20 x 20 x 3 = 1200.
    body->setSpace(space.get());
    EXPECT_NEAR(cpBodyGetMass(body->engineBody()), 300, 1e-9);
    body->scaleShapes(2, 2);
    EXPECT_NEAR(cpBodyGetMass(body->engineBody()), 1200, 1e-9);
}

TEST(Shape, CircleCentreMovesWithLocalCOM)
{
    auto body = Body::create(BodyType::DYNAMIC, Vec2(10, 10));
    auto top = Circle::create(16);
    top->setLocalCOM(Vec2(0, -16));
    body->addShape(top);
    AABB b = body->bounds();
    // The centre sits at 10 - 16 = -6 in the world, and the radius of 16 puts the top edge at -22.
    EXPECT_NEAR(b.y, 10 - 32, 1e-9);
    EXPECT_NEAR(b.height, 32, 1e-9);
    body->translateShapes(Vec2(5, 0));
    EXPECT_EQ(top->localCOM(), Vec2(5, -16));
    // Half a turn about the body's origin negates both coordinates, (5, -16) to (-5, 16). The
    // checks need a tolerance, since the sine of a rounded pi is not exactly 0.
    body->rotateShapes(std::numbers::pi);
    EXPECT_NEAR(top->localCOM().x, -5, 1e-9);
    EXPECT_NEAR(top->localCOM().y, 16, 1e-9);
    // A mirroring factor counts by its size only: 16 x 2 = 32, where a signed product would give a
    // negative radius.
    body->scaleShapes(-2, 2);
    EXPECT_NEAR(top->radius(), 32, 1e-9);
}

TEST(Shape, CapsuleOfThreeShapesKeepsItsOrderAndTurnsAsOne)
{
    // Bounds 32 x 64: top circle r 16 at (0, -16), bottom r 15 at (0, 17), the polygon between.
    auto body = Body::create();
    auto bottom = Circle::create(15);
    bottom->setLocalCOM(Vec2(0, 17));
    auto middle = Polygon::create({Vec2(-16, -16), Vec2(16, -16), Vec2(15, 17), Vec2(-15, 17)});
    auto top = Circle::create(16);
    top->setLocalCOM(Vec2(0, -16));
    body->addShape(bottom);
    body->addShape(middle);
    body->addShape(top);
    ASSERT_EQ(body->shapes().size(), 3u);
    EXPECT_EQ(body->shapes()[0], bottom);
    EXPECT_EQ(body->shapes()[2], top);
    AABB b = body->bounds();
    EXPECT_NEAR(b.y, -32, 1e-9);
    EXPECT_NEAR(b.height, 64, 1e-9);
    body->rotateShapes(std::numbers::pi);
    b = body->bounds();
    // The ends trade places: the bottom circle now reaches -17 - 15 = -32 and the top one 16 + 16
    // = 32. As the bounds equal those before the turn, the centre of the top circle is what shows
    // that a turn took place.
    EXPECT_NEAR(b.y, -32, 1e-9);
    EXPECT_NEAR(b.maxY(), 32, 1e-9);
    EXPECT_NEAR(top->localCOM().y, 16, 1e-9);
}

TEST(Shape, ConcavePolygonIsOneShapeOfSeveralConvexPieces)
{
    // An L: a 10 x 30 upright and a 10 x 10 foot, area 400.
    std::vector<Vec2> l{Vec2(0, 0), Vec2(10, 0), Vec2(10, 20), Vec2(20, 20), Vec2(20, 30), Vec2(0, 30)};
    auto poly = Polygon::create(l);
    EXPECT_EQ(poly->localVerts(), l);
    EXPECT_GE(poly->convexPieces().size(), 2u);
    EXPECT_NEAR(poly->area(), 400, 1e-6);
    auto body = Body::create();
    body->addShape(poly);
    EXPECT_EQ(body->shapes().size(), 1u);
    EXPECT_NEAR(body->mass(), 400, 1e-6);

    // In a space it rests on a floor on both feet without sinking into its own notch.
    auto space = Space::create(Vec2(0, 300));
    box(*space, BodyType::STATIC, Vec2(10, 110), 400, 20);
    // The floor's top is at 110 - 10 = 100 and the L is 30 high, so at y 70 it starts just
    // touching.
    body->setPosition(Vec2(0, 70));
    body->setSpace(space.get());
    steps(*space, 60);
    EXPECT_NEAR(body->bounds().maxY(), 100, 0.5);
}

TEST(Shape, SensorFlagAndMaterialAreKeptPerShape)
{
    auto shape = Circle::create(4);
    EXPECT_FALSE(shape->sensorEnabled());
    const Material& m = *shape->material();
    EXPECT_EQ(m.elasticity(), 0);
    EXPECT_EQ(m.dynamicFriction(), 1);
    EXPECT_EQ(m.staticFriction(), 2);
    EXPECT_EQ(m.density(), 1);
    EXPECT_EQ(m.rollingFriction(), 0.01);
    auto body = Body::create();
    body->addShape(shape);
    // The flag changes after the shape has joined its body, so the engine shape has to show the
    // new value, not the one from creation.
    shape->setSensorEnabled(true);
    EXPECT_TRUE(cpShapeGetSensor(shape->engineShapes().front()));
    // Negative elasticity is a valid material value; the contact clamps it.
    shape->material()->setElasticity(-0.5);
    EXPECT_EQ(shape->material()->elasticity(), -0.5);
}

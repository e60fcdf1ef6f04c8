// Bodies built from entity-class settings: collider shapes, capsules, materials, sensors, rotation, gravity,
// collision tags, and what a broken class record or a missing body object gets.

#include "platform/physics/Circle.h"
#include "platform/physics/Material.h"
#include "platform/physics/Polygon.h"
#include "sim/SimFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::physics::Circle;
using platform::physics::Polygon;
using platform::physics::Shape;
using platform::physics::Vec2;
using simtest::SimFixture;

namespace {

// Builds physics bodies from entity-class settings and checks the shapes, material, mass, tags and
// log lines that result. A test makes a class, sets its fields and then either calls spawn, which
// returns an entity with its body built, or calls make, changes the entity or its image, and calls
// rebuild. Settings have to be in place before the build, because shapes, material and tags are
// chosen there. Results are read through bodyOf, physicsOf and the shared sim, and a LogCapture
// has to be open before the build to see its messages.
class Bodies : public SimFixture { };

// The cast is unchecked, so the shape must really be a circle; reading a polygon this way is
// undefined behaviour. The reference is good only while something still holds the shape.
const Circle& circle(const std::shared_ptr<Shape>& s)
{
    return static_cast<const Circle&>(*s);
}
const Polygon& polygon(const std::shared_ptr<Shape>& s)
{
    return static_cast<const Polygon&>(*s);
}

// An unset collider is filled in by the build and written back to the class: circle if the class
// moves, rectangle if not. A text already there stays as it was, even when it names no known kind.
TEST_F(Bodies, ColliderKindsGiveTheirShapes)
{
    struct Case {
        const char* name;
        std::optional<std::string> collider;
        bool moves;
        // Expected: number of shapes, first shape a circle of this radius (0: a box of this size).
        size_t shapes;
        // The expected 23 is one less than half the longer side of the 32 x 48 image: 48 / 2 - 1.
        double radius;
        double boxW, boxH;
        std::optional<std::string> colliderAfter;
    };
    const double inf = std::numeric_limits<double>::infinity();
    (void)inf;
    // The text null is a value, not an absent one: it gives the static box but is not replaced by
    // rectangle. An unknown kind gives a body without shapes, not a default shape.
    const Case cases[] = {
        {"none, moving", std::nullopt, true, 1, 23, 0, 0, "circle"},
        {"none, static", std::nullopt, false, 1, 0, 32, 48, "rectangle"},
        {"the text null", "null", false, 1, 0, 32, 48, "null"},
        {"circle", "circle", false, 1, 23, 0, 0, "circle"},
        {"rectangle", "rectangle", true, 1, 0, 32, 48, "rectangle"},
        {"unknown kind", "hexagon", true, 0, 0, 0, 0, "hexagon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& cls = makeClass(32, 48);
        cls.collider = c.collider;
        cls.moves = c.moves;
        testsupport::LogCapture log;
        auto e = spawn(cls, 100, 200);
        auto& body = bodyOf(*e);
        EXPECT_EQ(cls.collider, c.colliderAfter);
        EXPECT_EQ(body.type(), c.moves ? platform::physics::BodyType::DYNAMIC : platform::physics::BodyType::STATIC);
        ASSERT_EQ(body.shapes().size(), c.shapes);
        // displayPos (100, 200) plus the bound centre (16, 24).
        EXPECT_EQ(body.position(), Vec2(116, 224));
        EXPECT_EQ(body.space(), sim->space.get());
        EXPECT_EQ(body.userData().entity.lock(), std::static_pointer_cast<void>(e));
        EXPECT_TRUE(log.hasMessage("physics rotation enabled:false"));
        // Without shapes the body has no mass, which the build reports. The checks further down
        // index shapes()[0], so this case must leave the loop here.
        if (c.shapes == 0) {
            EXPECT_TRUE(log.hasMessage("Error: body has no mass:[Entity " + e->name + "]"));
            continue;
        }
        EXPECT_FALSE(log.contains("body has no mass"));
        if (c.radius > 0) {
            ASSERT_TRUE(body.shapes()[0]->isCircle());
            EXPECT_EQ(circle(body.shapes()[0]).radius(), c.radius);
            EXPECT_EQ(circle(body.shapes()[0]).localCOM(), Vec2(0, 0));
        } else {
            ASSERT_TRUE(body.shapes()[0]->isPolygon());
            const auto& v = polygon(body.shapes()[0]).localVerts();
            ASSERT_EQ(v.size(), 4u);
            EXPECT_EQ(v[0], Vec2(-c.boxW / 2, -c.boxH / 2));
            EXPECT_EQ(v[2], Vec2(c.boxW / 2, c.boxH / 2));
        }
    }
}

// A side or radius of 0 becomes 1, so the shape keeps an area. make leaves the body unbuilt, which
// lets the image be changed before rebuild reads it.
TEST_F(Bodies, DegenerateBoundsStillGiveShapes)
{
    auto& cls = makeClass(32, 32);
    cls.collider = "rectangle";
    auto e = make(cls);
    e->image->bounds = platform::geom::Rectangle(0, 0, 0, 10);
    rebuild(*e, e);
    const auto& v = polygon(bodyOf(*e).shapes()[0]).localVerts();
    // The left edge is half the true width, 0, and the right edge lies one pixel further, so the
    // widened box runs from 0 to 1 and is not centred on the body.
    EXPECT_EQ(v[0], Vec2(0, -5));
    EXPECT_EQ(v[2], Vec2(1, 5));

    auto& round = makeClass(32, 32);
    round.collider = "circle";
    auto dot = make(round);
    dot->image->boundRadius = 0;
    rebuild(*dot, dot);
    EXPECT_EQ(circle(bodyOf(*dot).shapes()[0]).radius(), 1);

    // The circle an untraceable outline falls back to is never smaller than 1 either.
    auto& blank = makeClass(leveltest::solidImage(8, 8, 0));
    blank.collider = "polygon";
    auto ghost = make(blank);
    ghost->image->boundRadius = 0;
    rebuild(*ghost, ghost);
    ASSERT_EQ(bodyOf(*ghost).shapes().size(), 1u);
    EXPECT_EQ(circle(bodyOf(*ghost).shapes()[0]).radius(), 1);
}

// The class asks for a rectangle with restitution 0.9, so a circle of radius 4 with elasticity 0
// shows that attachment overrides the class.
TEST_F(Bodies, AttachedEntitiesGetASmallSensorCircleWithoutTags)
{
    auto& cls = makeClass();
    cls.collider = "rectangle";
    cls.restitution = 0.9;
    auto carrier = spawn(cls);
    auto rider = make(cls);
    // Must be set before rebuild, since the shape is chosen while the body is built.
    rider->attachedTo = carrier.get();
    rebuild(*rider, rider);
    auto& body = bodyOf(*rider);
    ASSERT_EQ(body.shapes().size(), 1u);
    ASSERT_TRUE(body.shapes()[0]->isCircle());
    EXPECT_EQ(circle(body.shapes()[0]).radius(), 4);
    EXPECT_TRUE(body.shapes()[0]->sensorEnabled());
    const auto& m = *body.shapes()[0]->material();
    EXPECT_EQ(m.elasticity(), 0);
    EXPECT_EQ(m.dynamicFriction(), 1);
    EXPECT_EQ(m.staticFriction(), 2);
    EXPECT_EQ(m.density(), 1);
    EXPECT_DOUBLE_EQ(m.rollingFriction(), 0.01);
    EXPECT_TRUE(body.cbTypes().empty());
}

// The numbers follow from the image size: r is half the width, r2 is r - 1, and each offset is
// half the height minus that circle's radius. For 32 x 64 this gives r 16, r2 15, off1 32 - 16 =
// 16 and off2 32 - 15 = 17. Results below 1 become 1, which the wide image (16 - 32 = -16) and the
// 2 x 2 one (r2 = 0) reach.
TEST_F(Bodies, CapsulesStackTwoCirclesAroundAPolygon)
{
    struct Case {
        int w, h;
        double r, r2, off1, off2;
    };
    const Case cases[] = {
        {32, 64, 16, 15, 16, 17},
        {64, 32, 32, 31, 1, 1},
        {2, 2, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto& cls = makeClass(c.w, c.h);
        cls.collider = "capsule";
        cls.moves = true;
        cls.friction = 0.4;
        auto e = spawn(cls);
        EXPECT_TRUE(physicsOf(*e).compoundShape);
        const auto& shapes = bodyOf(*e).shapes();
        ASSERT_EQ(shapes.size(), 3u);
        // Bottom circle, middle polygon, top circle.
        ASSERT_TRUE(shapes[0]->isCircle());
        ASSERT_TRUE(shapes[1]->isPolygon());
        ASSERT_TRUE(shapes[2]->isCircle());
        EXPECT_EQ(circle(shapes[0]).radius(), c.r2);
        EXPECT_EQ(circle(shapes[0]).localCOM(), Vec2(0, c.off2));
        EXPECT_EQ(circle(shapes[2]).radius(), c.r);
        EXPECT_EQ(circle(shapes[2]).localCOM(), Vec2(0, -c.off1));
        // The polygon joins the circles at their widest, from the top centre at radius r to the
        // bottom centre at radius r2. The order counts, because the vectors are compared element
        // by element.
        const std::vector<Vec2> verts = {Vec2(-c.r, -c.off1), Vec2(c.r, -c.off1), Vec2(c.r2, c.off2),
                                         Vec2(-c.r2, c.off2)};
        EXPECT_EQ(polygon(shapes[1]).localVerts(), verts);
        // Only the bottom circle carries the class's material.
        EXPECT_EQ(shapes[0]->material()->dynamicFriction(), 0.4);
        // Compared as pointers: both upper shapes share the sim's one slick material, so changing
        // that object would change them all.
        EXPECT_EQ(shapes[1]->material(), sim->emptySLickMat);
        EXPECT_EQ(shapes[2]->material(), sim->emptySLickMat);
    }
    EXPECT_EQ(sim->emptySLickMat->elasticity(), 0);
    EXPECT_EQ(sim->emptySLickMat->dynamicFriction(), 0);
    EXPECT_EQ(sim->emptySLickMat->density(), 0.2);
}

TEST_F(Bodies, MaterialFromTheClassAndRepairedRecordValues)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double restitution, friction, density;
        double elasticity, dynamic, statics, dens, rolling;
        const char* logged;
    };
    // A bad value is replaced and reported: friction and restitution become 0, density 0.1. The
    // record's other values still count, so friction 0.5 gives 0.5, 1 and 0.0005 beside an
    // infinite restitution.
    const Case cases[] = {
        {"plain", 0.5, 0.4, 0, 1.025, 0.4, 0.8, 0.1, 0.0004, nullptr},
        {"dense", 0, 1, 3, 0, 1, 2, 3, 0.001, nullptr},
        {"negative friction", 0, -1, 1, 0, 0, 0, 1, 0, "Error: friction -1 of [Class "},
        {"friction not a number", 0, nan, 1, 0, 0, 0, 1, 0, "Error: friction NaN of [Class "},
        {"infinite restitution", inf, 0.5, 1, 0, 0.5, 1, 1, 0.0005, "Error: restitution "},
        {"density not a number", 0, 0.5, nan, 0, 0.5, 1, 0.1, 0.0005, "Error: density NaN of [Class "},
        {"infinite density", 0, 0.5, inf, 0, 0.5, 1, 0.1, 0.0005, "Error: density "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& cls = makeClass();
        cls.collider = "circle";
        cls.restitution = c.restitution;
        cls.friction = c.friction;
        cls.density = c.density;
        testsupport::LogCapture log;
        auto e = spawn(cls);
        ASSERT_EQ(bodyOf(*e).shapes().size(), 1u);
        const auto& m = *bodyOf(*e).shapes()[0]->material();
        EXPECT_DOUBLE_EQ(m.elasticity(), c.elasticity);
        EXPECT_DOUBLE_EQ(m.dynamicFriction(), c.dynamic);
        EXPECT_DOUBLE_EQ(m.staticFriction(), c.statics);
        EXPECT_DOUBLE_EQ(m.density(), c.dens);
        EXPECT_DOUBLE_EQ(m.rollingFriction(), c.rolling);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // One line per bad record, so a repaired value must not be reported again. Density 0 in
        // the plain row is replaced without any error.
        EXPECT_EQ(log.count("Error:"), c.logged ? 1u : 0u);
    }
}

TEST_F(Bodies, SensorsRotationAndGravity)
{
    auto& ghost = makeClass();
    // A capsule has three shapes, so marking only the first as a sensor would fail the loop.
    ghost.collider = "capsule";
    ghost.solid = false;
    ghost.moves = true;
    ghost.rotates = true;
    ghost.gravityEnabled = true;
    testsupport::LogCapture log;
    auto e = spawn(ghost);
    for (const auto& shape : bodyOf(*e).shapes()) EXPECT_TRUE(shape->sensorEnabled());
    EXPECT_TRUE(bodyOf(*e).allowRotation());
    EXPECT_TRUE(log.hasMessage("physics rotation enabled:true"));
    EXPECT_EQ(bodyOf(*e).gravMass(), bodyOf(*e).mass());

    auto& floating = makeClass();
    floating.moves = true;
    floating.gravityEnabled = false;
    auto f = spawn(floating);
    // Gravity is switched off through the gravitational mass alone. The ordinary mass stays above
    // 0, so pushes still move the body.
    EXPECT_EQ(bodyOf(*f).gravMass(), 0);
    EXPECT_GT(bodyOf(*f).mass(), 0);
    EXPECT_FALSE(bodyOf(*f).allowRotation());

    auto& hud = makeClass();
    hud.moves = true;
    hud.gravityEnabled = true;
    // The global UI layer wins over gravityEnabled.
    hud.uiGlobalLayer = true;
    auto u = spawn(hud);
    EXPECT_EQ(bodyOf(*u).gravMass(), 0);
    EXPECT_GT(bodyOf(*u).mass(), 0);
}

// The common tag comes first, then the entity's own class, then its ancestors from nearest to
// oldest: three classes give four tags.
TEST_F(Bodies, CollisionTagsInAncestorOrder)
{
    auto& grand = makeClass();
    auto& parent = makeClass(32, 32, 0xFF808080, &grand);
    auto& own = makeClass(32, 32, 0xFF808080, &parent);
    auto e = spawn(own);
    const auto& tags = bodyOf(*e).cbTypes();
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags.at(0), sim::NapeSim::get_collisionAny());
    EXPECT_EQ(tags.at(1), own.collisionType);
    EXPECT_EQ(tags.at(2), parent.collisionType);
    EXPECT_EQ(tags.at(3), grand.collisionType);

    own.collides = false;
    // A new entity is needed, as the first one's body was built while the class still collided.
    // Without collides even the common tag is left out.
    auto quiet = spawn(own);
    EXPECT_TRUE(bodyOf(*quiet).cbTypes().empty());
}

// Each class is the other's parent, so an unchecked walk would never end. It goes from a to b,
// meets a again, logs once and stops, leaving the common tag and two class tags.
TEST_F(Bodies, ParentCycleStopsTheWalkWithALine)
{
    auto& a = makeClass();
    auto& b = makeClass(32, 32, 0xFF808080, &a);
    a.parent = &b;
    testsupport::LogCapture log;
    auto e = spawn(a);
    const auto& tags = bodyOf(*e).cbTypes();
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags.at(1), a.collisionType);
    EXPECT_EQ(tags.at(2), b.collisionType);
    EXPECT_EQ(log.count("is its own ancestor"), 1u);
    EXPECT_TRUE(log.contains("Error: entity class [Class " + std::to_string(a.id) + "] is its own ancestor"));
}

// make gives an entity without a body object, and addBody refuses it with a line, as it does null.
// The refusal comes before the default collider is written, so the class stays untouched.
TEST_F(Bodies, WithoutABodyObjectNothingIsBuilt)
{
    auto& cls = makeClass();
    auto e = make(cls);
    testsupport::LogCapture log;
    sim->addBody(e);
    sim->addBody(nullptr);
    EXPECT_TRUE(sim->space->bodies().empty());
    EXPECT_TRUE(log.hasMessage("Error: cannot build a body for [Entity Object 1] without a NapePhysics body object"));
    EXPECT_TRUE(log.hasMessage("Error: cannot build a body for a null entity"));
    EXPECT_FALSE(cls.collider.has_value());
}

// The box centres start at y 216, 236 and 256, so they fall 68, 48 and 28 pixels and land at
// different times; 120 updates must be enough for all three to settle.
TEST_F(Bodies, BoxesComeToRestOnAFloor)
{
    auto& floorClass = makeClass(400, 20);
    floorClass.collider = "rectangle";
    auto floor = spawn(floorClass, 0, 300);
    auto& boxClass = makeClass(32, 32);
    boxClass.collider = "rectangle";
    boxClass.moves = true;
    boxClass.gravityEnabled = true;
    std::vector<std::shared_ptr<leveltest::FixtureEntity>> boxes;
    for (int i = 0; i < 3; ++i) boxes.push_back(spawn(boxClass, 50 + 100 * i, 200 + 20 * i));
    for (int i = 0; i < 120; ++i) sim->update();
    for (const auto& box : boxes) {
        SCOPED_TRACE(box->name);
        // Resting on the floor's top (y 300): the centre is half a box above it.
        EXPECT_NEAR(bodyOf(*box).position().y, 284, 1.0);
        EXPECT_NEAR(bodyOf(*box).velocity().y, 0, 1.0);
        EXPECT_NEAR(bodyOf(*box).position().x, box->displayPos.x + 16, 0.5);
    }
    EXPECT_EQ(bodyOf(*floor).position(), Vec2(200, 310));
}

} // namespace

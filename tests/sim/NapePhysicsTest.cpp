// The entity's body object: units, the one-pixel position filter, rotation rounding, static bodies turning
// kinematic, scaling by ratios, activity, reset, network correction, and refusals of values that are not finite.

#include "app/Grid.h"
#include "platform/physics/Circle.h"
#include "sim/SimFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using platform::physics::BodyType;
using platform::physics::Vec2;
using simtest::SimFixture;

namespace {

// Drives the entity's body object and compares what it reports with the engine body underneath.
// Tests usually get an entity from box, then change the body directly through bodyOf or through
// the physics object from physicsOf, and read the other side. The two can differ on purpose:
// positions pass a one-pixel filter, rotations are whole degrees, velocities have their own unit,
// and a network error hides corrections. Some of these results depend on earlier calls, so the
// order of steps within a test matters.
class BodyObject : public SimFixture {
protected:
    // Spawning at (100, 50) puts the body's centre at (116, 66), half of the 32-pixel image
    // further on; the tests count from there.
    std::shared_ptr<leveltest::FixtureEntity> box(bool moves, std::string collider = "rectangle")
    {
        auto& cls = makeClass();
        cls.collider = collider;
        cls.moves = moves;
        return spawn(cls, 100, 50);
    }
};

TEST_F(BodyObject, ConstructionValues)
{
    // The initial position takes half a grid cell on each axis and is divided by 30: (34 + 16) /
    // 30 and (64 + 16) / 30. The grid size is static, so it is set back to 0 at the end.
    app::Grid::set_size(32);
    sim::NapePhysics p(34, 64);
    EXPECT_EQ(p.get_fastPos().x, 34);
    EXPECT_EQ(p.lastScaleX, 1.0);
    EXPECT_FALSE(p.compoundShape);
    EXPECT_EQ(p.rotOffset, 0);
    ASSERT_TRUE(p.initialPosition.has_value());
    EXPECT_DOUBLE_EQ(p.initialPosition->x, 50.0 / 30);
    EXPECT_DOUBLE_EQ(p.initialPosition->y, 80.0 / 30);
    EXPECT_FALSE(p.hasNetworkError());
    app::Grid::set_size(0);
}

TEST_F(BodyObject, PositionMovesInWholePixelStepsPerAxis)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    auto& body = bodyOf(*e);
    // Reading moves the filter: an axis takes the body's value only when it is at least one pixel
    // from the last value returned, and each axis decides alone. From 116, x 116.6 is held back
    // and 117.1 is taken, while y stays at 25 for 25.5.
    const math::Vector2D& filtered = p.get_pos();
    EXPECT_EQ(filtered.x, 116);
    body.setPosition(Vec2(116.6, 25));
    EXPECT_EQ(p.get_pos().x, 116);
    EXPECT_EQ(p.get_pos().y, 25);
    body.setPosition(Vec2(117.1, 25.5));
    EXPECT_DOUBLE_EQ(p.get_pos().x, 117.1);
    EXPECT_EQ(p.get_pos().y, 25);
    // Exactly one pixel from 117.1, which is enough to be taken.
    body.setPosition(Vec2(118.1, 25.5));
    EXPECT_DOUBLE_EQ(p.get_pos().x, 118.1);
    // The same vectors every time: the one read before shows the latest values.
    EXPECT_EQ(&p.get_pos(), &filtered);
    EXPECT_DOUBLE_EQ(filtered.x, 118.1);
    EXPECT_EQ(&p.get_fastPos(), &p.get_fastPos());
    EXPECT_DOUBLE_EQ(p.get_fastPos().y, 25.5);

    testsupport::LogCapture log;
    // After cleanup there is no body to ask, so get_pos returns the last filtered value and logs a
    // warning.
    p.cleanup();
    EXPECT_DOUBLE_EQ(p.get_pos().x, 118.1);
    EXPECT_TRUE(log.hasMessage("Warning - attempt to fetch position from null body"));
    EXPECT_FALSE(p.initialPosition.has_value());
}

TEST_F(BodyObject, RotationInWholeDegrees)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    struct Case {
        double degrees;
        int read;
    };
    // Halves round upwards, not away from zero: 0.5 gives 1, -0.5 gives 0 and -1.5 gives -1. Full
    // turns are kept, so 720 is not wrapped to 0.
    const Case cases[] = {{0.5, 1}, {-0.5, 0}, {-1.5, -1}, {720, 720}, {89.4, 89}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        bodyOf(*e).setRotation(c.degrees * std::numbers::pi / 180);
        EXPECT_EQ(p.get_rot(), c.read);
    }
    EXPECT_EQ(p.set_rot(30), 30);
    EXPECT_NEAR(bodyOf(*e).rotation(), std::numbers::pi / 6, 1e-12);

    // A static body only stores the value and reports its own rotation.
    auto s = box(false);
    // Unlike moveTo, set_rot does not make a static body kinematic.
    physicsOf(*s).set_rot(30);
    EXPECT_EQ(bodyOf(*s).rotation(), 0);
    EXPECT_EQ(physicsOf(*s).get_rot(), 0);
    EXPECT_EQ(bodyOf(*s).type(), BodyType::STATIC);

    // A capsule reports what it was given, whatever contacts do.
    auto c = box(true, "capsule");
    physicsOf(*c).set_rot(45);
    // 2 radians is about 115 degrees, far from the 45 that has to be reported.
    bodyOf(*c).setRotation(2);
    EXPECT_EQ(physicsOf(*c).get_rot(), 45);
}

TEST_F(BodyObject, StaticBodiesTurnKinematicWhenMoved)
{
    struct Case {
        const char* name;
        std::function<void(sim::NapePhysics&)> call;
    };
    // Even calls that change nothing visible count: scale(1, 1) returns false yet still turns the
    // body kinematic. reset, checked below, does not.
    const Case cases[] = {
        {"moveTo", [](sim::NapePhysics& p) { p.moveTo(10, 20); }},
        {"scale unchanged", [](sim::NapePhysics& p) { EXPECT_FALSE(p.scale(1, 1)); }},
        {"set_velocityX", [](sim::NapePhysics& p) { p.set_velocityX(1); }},
        {"set_velocityY", [](sim::NapePhysics& p) { p.set_velocityY(1); }},
        {"applyState", [](sim::NapePhysics& p) { p.applyState(300, 300, 0, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = box(false);
        testsupport::LogCapture log;
        c.call(physicsOf(*e));
        EXPECT_EQ(bodyOf(*e).type(), BodyType::KINEMATIC);
        EXPECT_TRUE(log.lines().empty());
    }
    auto e = box(false);
    physicsOf(*e).moveTo(10, 20);
    EXPECT_EQ(bodyOf(*e).position(), Vec2(10, 20));
    auto r = box(false);
    physicsOf(*r).reset();
    EXPECT_EQ(bodyOf(*r).type(), BodyType::STATIC);
}

TEST_F(BodyObject, MoveToKeepsOrStopsTheVelocity)
{
    auto e = box(true);
    auto& body = bodyOf(*e);
    body.setVelocity(Vec2(50, 60));
    body.setAngularVel(2);
    // The third argument stops only the linear velocity; the spin of 2 stays. Left out, it keeps
    // both.
    physicsOf(*e).moveTo(300, 200, true);
    EXPECT_EQ(body.position(), Vec2(300, 200));
    EXPECT_EQ(body.velocity(), Vec2(0, 0));
    EXPECT_EQ(body.angularVel(), 2);
    body.setVelocity(Vec2(5, 0));
    physicsOf(*e).moveTo(0, 0);
    EXPECT_EQ(body.velocity(), Vec2(5, 0));
}

TEST_F(BodyObject, ScaleAppliesTheRatioToTheLastFactors)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    auto& body = bodyOf(*e);
    const double area = body.shapes()[0]->area();
    EXPECT_FALSE(p.scale(1, 1));
    // A factor of 0 is raised to 0.01, as the next call divides by the last factor. The area
    // becomes 0.01 * 5 = 0.05 of the original. scale(2, 2) then applies 2 / 0.01 = 200 and 2 / 5 =
    // 0.4, which gives 0.05 * 80 = 4 times the original.
    EXPECT_TRUE(p.scale(0, 5));
    EXPECT_DOUBLE_EQ(p.lastScaleX, 0.01);
    EXPECT_DOUBLE_EQ(body.shapes()[0]->area(), area * 0.05);
    EXPECT_TRUE(p.scale(2, 2));
    EXPECT_TRUE(p.scale(1, 1));
    EXPECT_NEAR(body.shapes()[0]->area(), area, 1e-9);
    EXPECT_FALSE(p.scale(1, 1));
}

// Circles cannot be stretched unevenly, so the larger factor is used for both axes and stored for
// both. That is why scale(1, 2) after scale(2, 1) has nothing to do: both mean 2.
TEST_F(BodyObject, CircleBodiesScaleByTheLargerFactor)
{
    testsupport::LogCapture log;
    auto e = box(true, "circle");
    auto& p = physicsOf(*e);
    const auto& round = static_cast<const platform::physics::Circle&>(*bodyOf(*e).shapes()[0]);
    EXPECT_TRUE(p.scale(2, 1));
    EXPECT_EQ(round.radius(), 30);
    EXPECT_EQ(p.lastScaleX, 2);
    EXPECT_EQ(p.lastScaleY, 2);
    EXPECT_FALSE(p.scale(1, 2));
    // Capsules mix circles and a polygon: one factor for all.
    auto c = box(true, "capsule");
    EXPECT_TRUE(physicsOf(*c).scale(1, 3));
    // The bottom circle of a 32-pixel capsule has radius 15, and the larger factor 3 makes it 45.
    EXPECT_EQ(static_cast<const platform::physics::Circle&>(*bodyOf(*c).shapes()[0]).radius(), 45);
    EXPECT_FALSE(log.contains("Cannot non-uniformly scale"));
}

TEST_F(BodyObject, VelocitiesAndPushesCrossInTheInterfacesUnits)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    auto& body = bodyOf(*e);
    // One interface unit is 27.3 engine units of velocity, so 2 becomes 54.6; getLinearVelocity
    // divides by the same number.
    p.set_velocityX(2);
    p.set_velocityY(-1);
    EXPECT_DOUBLE_EQ(body.velocity().x, 54.6);
    EXPECT_DOUBLE_EQ(body.velocity().y, -27.3);
    math::Vector2D v;
    p.getLinearVelocity(v);
    EXPECT_DOUBLE_EQ(v.x, 2);
    EXPECT_DOUBLE_EQ(v.y, -1);

    struct Case {
        const char* name;
        std::function<void()> push;
        double engineImpulse;
    };
    // Each push starts from rest, so velocity times mass is the impulse that reached the engine,
    // whatever the box weighs. Both act at once, without a simulation step. A force of 1 arrives
    // as 27.3 / 38, much weaker than an impulse of 1.
    const Case cases[] = {
        {"impulse", [&] { p.applyImpulse(1, 0); }, 27.3},
        {"motor", [&] { p.applyForce(1, 0); }, 0.71842105263},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        body.setVelocity(Vec2(0, 0));
        c.push();
        EXPECT_NEAR(body.velocity().x * body.mass(), c.engineImpulse, 1e-9);
    }
    EXPECT_TRUE(p.set_bullet(true));
    EXPECT_TRUE(body.isBullet());
}

// One bad argument refuses the whole call. moveTo is asked to stop the body as well, and
// applyState gets a usable position, yet position, velocity, scale and network error must all stay
// as they were.
TEST_F(BodyObject, ValuesThatAreNotFiniteAreRefusedWithALine)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    auto& body = bodyOf(*e);
    body.setVelocity(Vec2(3, 4));
    const Vec2 position = body.position();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // The names are also used to build the expected log line, so they must match the method names
    // exactly.
    const Case cases[] = {
        {"moveTo", [&] { p.moveTo(nan, 0, true); }},
        {"scale", [&] { EXPECT_FALSE(p.scale(inf, 1)); }},
        {"applyForce", [&] { p.applyForce(0, nan); }},
        {"applyImpulse", [&] { p.applyImpulse(-inf, 0); }},
        {"set_velocityX", [&] { p.set_velocityX(nan); }},
        {"set_velocityY", [&] { p.set_velocityY(inf); }},
        {"applyState", [&] { p.applyState(10, 10, 5, nan, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        c.call();
        EXPECT_EQ(log.count(std::string("Error: ") + c.name + " refused a value that is not a finite number"), 1u);
        EXPECT_EQ(body.position(), position);
        EXPECT_EQ(body.velocity(), Vec2(3, 4));
        EXPECT_EQ(p.lastScaleX, 1);
        EXPECT_FALSE(p.hasNetworkError());
    }
}

TEST_F(BodyObject, TheStateReadGivesWhatTheAccessorsGive)
{
    // Two bodies moved alike, one read in one call, the other through the accessors: sub-pixel steps that the
    // position filter keeps or takes, turns and velocities agree at every step, the filter's state included.
    for (const char* collider : {"rectangle", "capsule"}) {
        SCOPED_TRACE(collider);
        auto a = box(true, collider);
        auto b = box(true, collider);
        // Chosen around the filter: x 116.4 is held at 116, 117.2 is taken, 117.9 is held and 119
        // is taken. On y, 50.9 is held at 50 and 51.2 is taken.
        const Vec2 steps[] = {{116.4, 50}, {117.2, 50.9}, {117.9, 51.2}, {119, 49.5}, {-3.5, 1e6}};
        double turn = 0.2;
        for (const auto& at : steps) {
            SCOPED_TRACE(at.x);
            for (auto* e : {a.get(), b.get()}) {
                // A capsule reports the rotation it was last given, another body its own.
                physicsOf(*e).set_rot(17);
                bodyOf(*e).setPosition(at);
                bodyOf(*e).setVelocity(Vec2(at.y, -at.x));
                // Has to come after set_rot, which also turns the body. The rectangle then reports
                // this angle, 11 degrees for 0.2 radians, while the capsule still reports 17.
                bodyOf(*e).setRotation(turn);
            }
            turn += 1.3;
            double x = 0, y = 0, vx = 0, vy = 0;
            int rot = 0;
            ASSERT_TRUE(physicsOf(*a).readState(x, y, vx, vy, rot, false));
            auto& p = physicsOf(*b);
            math::Vector2D pos = p.get_pos(), velocity;
            p.getLinearVelocity(velocity);
            EXPECT_EQ(x, pos.x);
            EXPECT_EQ(y, pos.y);
            EXPECT_EQ(vx, velocity.x);
            EXPECT_EQ(vy, velocity.y);
            EXPECT_EQ(rot, p.get_rot());
            EXPECT_EQ(physicsOf(*a).get_fastPos().x, p.get_fastPos().x);
        }
    }

    // Asleep or out of the space it reads nothing unless asked to; without a body it reads as the accessors do.
    auto e = box(true);
    auto& p = physicsOf(*e);
    p.set_active(false);
    double x = -1, y = -1, vx = 5, vy = 6;
    int rot = -1;
    // The last argument forces a read. Without it an inactive body returns false and leaves the
    // outputs alone, so x keeps its -1.
    EXPECT_FALSE(p.readState(x, y, vx, vy, rot, false));
    EXPECT_EQ(x, -1);
    EXPECT_TRUE(p.readState(x, y, vx, vy, rot, true));
    EXPECT_EQ(x, 116);
    sim::NapePhysics bodiless(34, 64);
    // Set again because the forced read above overwrote it. Without a body the velocity outputs
    // are not written, so 5 has to survive, while the position comes from the constructor.
    vx = 5;
    EXPECT_FALSE(bodiless.readState(x, y, vx, vy, rot, false));
    testsupport::LogCapture log;
    EXPECT_TRUE(bodiless.readState(x, y, vx, vy, rot, true));
    EXPECT_EQ(x, 34);
    EXPECT_EQ(y, 64);
    EXPECT_EQ(vx, 5);
    EXPECT_EQ(rot, 0);
}

TEST_F(BodyObject, ActivityLeavesAndRejoinsTheLevelsSpace)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    EXPECT_TRUE(p.get_active());
    EXPECT_TRUE(p.set_active(true));
    // Activating an active body must not add it to the space a second time.
    EXPECT_EQ(sim->space->bodies().size(), 1u);
    EXPECT_FALSE(p.set_active(false));
    EXPECT_FALSE(p.get_active());
    EXPECT_TRUE(p.get_sleeping());
    EXPECT_TRUE(sim->space->bodies().empty());
    p.set_active(true);
    EXPECT_EQ(bodyOf(*e).space(), sim->space.get());

    // Without a level, joining is refused with a line.
    p.set_active(false);
    // The space to join is found through the current level, so without one both calls leave the
    // body inactive.
    world.level = nullptr;
    testsupport::LogCapture log;
    p.set_active(true);
    p.reset();
    EXPECT_FALSE(p.get_active());
    EXPECT_TRUE(log.hasMessage("Error: set_active(true) needs a current level with a physics world"));
    EXPECT_TRUE(log.hasMessage("Error: reset needs a current level with a physics world"));
}

TEST_F(BodyObject, ResetPutsAPooledBodyBackAtRest)
{
    auto e = box(true);
    auto& p = physicsOf(*e);
    auto& body = bodyOf(*e);
    // reset uses this value as it stands for the body's position, then clears rotation and both
    // velocities and puts the body back into the space.
    p.initialPosition = math::Vector2D(40, 60);
    body.setVelocity(Vec2(9, 9));
    body.setAngularVel(3);
    body.setRotation(1);
    p.set_active(false);
    p.reset();
    EXPECT_EQ(body.position(), Vec2(40, 60));
    EXPECT_EQ(body.rotation(), 0);
    EXPECT_EQ(body.velocity(), Vec2(0, 0));
    EXPECT_EQ(body.angularVel(), 0);
    EXPECT_TRUE(p.get_active());
}

TEST_F(BodyObject, NetworkErrorDecaysToNothing)
{
    sim::NapePhysics p(0, 0);
    struct Case {
        double x, y, ex, ey;
    };
    // Each update multiplies an axis by 0.65 and drops a small remainder to 0. So 10 becomes 6.5,
    // 0.15 would be 0.0975 and is dropped, and -0.2 becomes -0.13 and stays, whatever its sign.
    const Case cases[] = {{10, -0.12, 6.5, 0}, {0.15, 0, 0, 0}, {-0.2, 0.2, -0.13, 0.13}};
    for (const auto& c : cases) {
        p.networkError = math::Vector2D(c.x, c.y);
        p.updateNetworkError();
        EXPECT_DOUBLE_EQ(p.networkError.x, c.ex);
        EXPECT_DOUBLE_EQ(p.networkError.y, c.ey);
    }
    p.networkError = math::Vector2D(30, 0);
    // 30 * 0.65^13 is about 0.111, just large enough to stay; the next update would give 0.072 and
    // ends the error.
    for (int i = 0; i < 13; ++i) p.updateNetworkError();
    EXPECT_NEAR(p.networkError.x, 0.111, 0.0005);
    EXPECT_TRUE(p.hasNetworkError());
    p.updateNetworkError();
    EXPECT_EQ(p.networkError.x, 0);
    EXPECT_FALSE(p.hasNetworkError());
}

TEST_F(BodyObject, AppliedStateIsHiddenBehindTheNetworkError)
{
    auto& cls = makeClass();
    cls.collider = "rectangle";
    cls.moves = true;
    auto e = make(cls, 84, 34); // body at (100, 50)
    rebuild(*e, e);
    auto& p = physicsOf(*e);
    auto& body = bodyOf(*e);
    body.setRotation(0.3);
    // The body jumps at once and the error takes the old position minus the new one, 100 - 110 =
    // -10. Adding it to the body's position gives the drawn origin, which stays at 100. The
    // rotation argument of 0 leaves the 0.3 radians alone.
    p.applyState(110, 50, 0, 0, 0);
    EXPECT_EQ(body.position(), Vec2(110, 50));
    EXPECT_EQ(p.networkError.x, -10);
    EXPECT_EQ(p.networkError.y, 0);
    EXPECT_EQ(body.rotation(), 0.3);
    EXPECT_EQ(body.velocity(), Vec2(0, 0));
    // Still drawn where it was.
    EXPECT_EQ(e->get_origin().x, 100);

    // The raw position reported back applies nothing, not even rotation or velocity.
    p.applyState(110, 50, 90, 5, 5);
    EXPECT_EQ(body.rotation(), 0.3);
    EXPECT_EQ(body.velocity(), Vec2(0, 0));

    // A new position applies rotation and velocity too. The errors add up, as no update has
    // reduced them: x is -10 + (110 - 120) = -20 and y is 50 - 60 = -10, so the origin still works
    // out at (100, 50).
    p.applyState(120, 60, 90, 1, -2);
    EXPECT_EQ(p.get_rot(), 90);
    EXPECT_DOUBLE_EQ(body.velocity().x, 27.3);
    EXPECT_DOUBLE_EQ(body.velocity().y, -54.6);
    EXPECT_EQ(p.networkError.x, -20);
    EXPECT_EQ(p.networkError.y, -10);
}

} // namespace

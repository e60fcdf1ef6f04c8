/*
 * Steps small scenes and compares the motion with values worked out by hand: integration, drag,
 * contacts, material mixing, sleep, and bodies that join, leave or change in a space. A step of DT
 * lasts 1/30 of a second, so 30 steps make one second. y grows downwards, and a box is centred on
 * its position, so a floor's top is its y minus half its height. Where an exact law holds the
 * tolerances are tiny; where contacts are solved they are wider.
 */
#include "PhysicsTestSupport.h"
#include "platform/physics/Units.h"
#include "platform/runtime/Refusal.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace physicstest;

TEST(Space, FreeFallFollowsTheFallCurveWithinOneStep)
{
    auto space = Space::create(Vec2(0, 300));
    auto body = ball(*space, BodyType::DYNAMIC, Vec2(10, 0), 5);
    struct Case {
        int steps;
    } cases[] = {{1}, {10}, {30}, {90}};
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // The counts are totals from the start, so only the difference is stepped: 1, then 9, 20
        // and 60.
        steps(*space, c.steps - done);
        done = c.steps;
        double t = c.steps * DT;
        // Positions move with the velocity of the step before: the curve lags at most g * dt * t / 2.
        EXPECT_NEAR(body->position().y, 0.5 * 300 * t * t, 300 * DT * t / 2 + 1e-9);
        EXPECT_NEAR(body->velocity().y, 300 * t, 1e-9);
        EXPECT_DOUBLE_EQ(body->position().x, 10);
    }
}

TEST(Space, DragLawScalesVelocityEveryStep)
{
    struct Case {
        double linear, angular;
        int steps;
    } cases[] = {{0.015, 0.015, 1}, {1.5, 0.5, 1}, {1.5, 0.5, 10}, {60, 60, 3}, {0, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.linear << " " << c.angular << " x" << c.steps);
        auto space = Space::create();
        space->setWorldLinearDrag(c.linear);
        space->setWorldAngularDrag(c.angular);
        auto body = ball(*space, BodyType::DYNAMIC, Vec2(), 5);
        body->setVelocity(Vec2(100, -50));
        body->setAngularVel(2);
        steps(*space, c.steps);
        // Each step multiplies the velocity by 1 - drag * DT, floored at 0. For 1.5 that is 0.95,
        // about 0.599 after 10 steps. For 60 it would be -1, and without the floor the body would
        // reverse instead of stopping.
        double lin = std::pow(std::max(0.0, 1 - c.linear * DT), c.steps);
        double ang = std::pow(std::max(0.0, 1 - c.angular * DT), c.steps);
        EXPECT_NEAR(body->velocity().x, 100 * lin, 1e-9);
        EXPECT_NEAR(body->velocity().y, -50 * lin, 1e-9);
        EXPECT_NEAR(body->angularVel(), 2 * ang, 1e-9);
    }
}

TEST(Space, DragAppliesBeforeGravityIsAdded)
{
    auto space = Space::create(Vec2(0, 300));
    space->setWorldLinearDrag(1.5);
    auto body = ball(*space, BodyType::DYNAMIC, Vec2(), 5);
    body->setVelocity(Vec2(0, 30));
    space->step(DT);
    // 30 * 0.95 + 10 = 38.5. Adding gravity first would give 40 * 0.95 = 38, far outside the
    // tolerance.
    EXPECT_NEAR(body->velocity().y, 30 * (1 - 1.5 * DT) + 300 * DT, 1e-9);
}

TEST(Space, BoxRestsOnStaticFloorAndFallsAsleep)
{
    auto space = Space::create(Vec2(0, 300));
    box(*space, BodyType::STATIC, Vec2(200, 310), 400, 20);
    // Floor top and crate bottom both lie at 300, so the crate starts in contact and has little to
    // settle.
    auto crate = box(*space, BodyType::DYNAMIC, Vec2(200, 290), 20, 20);
    steps(*space, 30);
    Vec2 settled = crate->position();
    EXPECT_NEAR(settled.y, 290, 0.5);
    steps(*space, 60);
    EXPECT_NEAR(crate->position().y, settled.y, 0.05);
    EXPECT_NEAR(crate->position().x, 200, 0.1);
    EXPECT_NEAR(crate->rotation(), 0, 1e-3);
    EXPECT_TRUE(crate->isSleeping());

    // A push wakes it; a push it may sleep through does not.
    crate->applyImpulse(Vec2(0, -10), nullptr, true);
    EXPECT_TRUE(crate->isSleeping());
    // At density 1 a 20 x 20 box has mass 400, so this impulse means 200 units per second upwards,
    // about 6.7 in one step.
    crate->applyImpulse(Vec2(0, -400 * 200));
    EXPECT_FALSE(crate->isSleeping());
    space->step(DT);
    EXPECT_LT(crate->position().y, settled.y - 1);
}

TEST(Space, MotionReadsWhatTheSeparateGettersRead)
{
    auto space = Space::create(Vec2(0, 300));
    box(*space, BodyType::STATIC, Vec2(200, 310), 400, 20);
    auto crate = box(*space, BodyType::DYNAMIC, Vec2(120, 100), 20, 20);
    crate->setVelocity(Vec2(35, -20));
    crate->setAngularVel(2.5);
    // Compares without a tolerance, since both ways of reading must give exactly equal values. The
    // expected sleep state is passed in as well, or two getters agreeing on a wrong answer would
    // go unnoticed.
    auto same = [&](const char* when, bool sleeping) {
        SCOPED_TRACE(when);
        auto m = crate->motion();
        EXPECT_EQ(m.position.x, crate->position().x);
        EXPECT_EQ(m.position.y, crate->position().y);
        EXPECT_EQ(m.velocity.x, crate->velocity().x);
        EXPECT_EQ(m.velocity.y, crate->velocity().y);
        EXPECT_EQ(m.rotation, crate->rotation());
        EXPECT_EQ(m.sleeping, crate->isSleeping());
        EXPECT_EQ(m.sleeping, sleeping);
    };
    steps(*space, 5);
    same("in flight, turning", false);
    // Moved by hand: read before the next step, from the position just set.
    crate->setPosition(Vec2(150, 250));
    crate->setRotation(0.75);
    same("moved by hand", false);
    steps(*space, 200);
    same("at rest", true);
    // The body is asleep when it leaves, so this also checks that no sleep state remains outside a
    // space.
    crate->setSpace(nullptr);
    same("outside the space", false);
}

TEST(Space, GravMassZeroFloatsButStillPushes)
{
    auto space = Space::create(Vec2(0, 300));
    auto floater = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 10);
    floater->setGravMass(0);
    steps(*space, 30);
    EXPECT_DOUBLE_EQ(floater->position().y, 0);
    EXPECT_GT(floater->mass(), 0);

    // Its full mass still counts in a collision: a light ball bounces off it, moving it only a little.
    space->setGravity(Vec2());
    auto pebble = ball(*space, BodyType::DYNAMIC, Vec2(-40, 0), 2);
    pebble->setVelocity(Vec2(200, 0));
    steps(*space, 20);
    EXPECT_GT(floater->velocity().x, 0);
    // At equal density the areas give masses of 25 to 1, so even a fully elastic hit passes on
    // only 2 * 200 / 26, about 15.4. A floater whose inertial mass had dropped along with its
    // gravity mass would take on far more speed.
    EXPECT_LT(floater->velocity().x, 20);
}

TEST(Space, RestitutionCombinesAsTheMeanOfBothMaterials)
{
    struct Case {
        double ball, wall, expected;
    } cases[] = {{1, 0, 0.5}, {1, 1, 1}, {0.5, 0.5, 0.5}, {0, 0, 0}, {-1, 0, 0}, {1.025, 0, 0.5125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ball << " vs " << c.wall);
        auto space = Space::create();
        box(*space, BodyType::STATIC, Vec2(0, 100), 400, 20, Material::create(c.wall, 0, 0, 1, 0));
        auto b = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 5, Material::create(c.ball, 0, 0, 1, 0));
        b->setVelocity(Vec2(0, 300));
        steps(*space, 30);
        // Without gravity the rebound speed over 300 is the restitution itself. The pair -1 and 0
        // has a mean of -0.5 and must count as 0, while 1.025 with 0 gives 0.5125, so a value
        // above 1 enters the mean unclipped.
        EXPECT_NEAR(-b->velocity().y / 300.0, c.expected, 0.03);
    }
}

TEST(Space, FrictionCombinesAsTheGeometricMean)
{
    struct Case {
        double box, floor, expected;
    } cases[] = {{0, 1, 0}, {0.25, 1, 0.5}, {1, 1, 1}, {0.5, 0.5, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box << " on " << c.floor);
        auto space = Space::create(Vec2(0, 300));
        // An infinite sleep time keeps the crate awake through the steps that settle the contact.
        space->setSleepTime(INFINITY);
        box(*space, BodyType::STATIC, Vec2(0, 110), 4000, 20, Material::create(0, c.floor, 0, 1, 0));
        auto crate = box(*space, BodyType::DYNAMIC, Vec2(0, 90), 20, 20, Material::create(0, c.box, 0, 1, 0));
        steps(*space, 5);
        // Only the horizontal speed is replaced; keeping the vertical one leaves the contact as it
        // has settled.
        crate->setVelocity(Vec2(400, crate->velocity().y));
        steps(*space, 15);
        // Sliding friction decelerates by mu * g.
        EXPECT_NEAR(crate->velocity().x, 400 - c.expected * 300 * 15 * DT, 8);
    }
}

TEST(Space, MasslessBodyIsInTheSpaceButOutOfTheEngine)
{
    auto space = Space::create(Vec2(0, 300));
    auto ghost = Body::create(BodyType::DYNAMIC, Vec2(5, 5));
    // Without a shape the mass is 0, and an impulse divided by that would give an infinite or NaN
    // speed. The body is therefore listed in the space while the simulation leaves it alone.
    ghost->setSpace(space.get());
    EXPECT_EQ(ghost->space(), space.get());
    EXPECT_EQ(space->bodies().size(), 1u);
    EXPECT_EQ(ghost->mass(), 0);
    ghost->applyImpulse(Vec2(10, 10));
    steps(*space, 5);
    EXPECT_EQ(ghost->position(), Vec2(5, 5));
    EXPECT_FALSE(ghost->isSleeping());

    // Given a shape it joins the simulation and falls.
    ghost->addShape(Circle::create(3));
    EXPECT_TRUE(ghost->isInEngine());
    steps(*space, 5);
    EXPECT_GT(ghost->position().y, 5);
    EXPECT_FALSE(std::isnan(ghost->position().y));
}

TEST(Space, StaticBodyBecomesKinematicInsideTheSpace)
{
    // While this object lives a refused call raises, which is how the EXPECT_THROW lines below see
    // the refusal.
    platform::runtime::Refusal::Throwing refusalsThrow;
    auto space = Space::create(Vec2(0, 300));
    auto platform = box(*space, BodyType::STATIC, Vec2(0, 0), 40, 10);
    EXPECT_THROW(platform->setPosition(Vec2(1, 1)), platform::runtime::Error);
    EXPECT_THROW(platform->setVelocity(Vec2(1, 1)), platform::runtime::Error);
    // The type changes while the body is in the space, and from then on a velocity is accepted: 30
    // per second for 30 steps moves it by 30. y staying at 0 shows that gravity does not act on
    // it.
    platform->setType(BodyType::KINEMATIC);
    platform->setVelocity(Vec2(30, 0));
    steps(*space, 30);
    EXPECT_NEAR(platform->position().x, 30, 1e-9);
    EXPECT_DOUBLE_EQ(platform->position().y, 0);
    EXPECT_EQ(platform->type(), BodyType::KINEMATIC);
}

TEST(Space, KinematicPlatformCarriesADynamicBox)
{
    auto space = Space::create(Vec2(0, 300));
    auto lift = box(*space, BodyType::KINEMATIC, Vec2(0, 100), 200, 10);
    auto crate = box(*space, BodyType::DYNAMIC, Vec2(0, 85), 20, 20);
    // Lift top and crate bottom meet at 95, and these steps settle the contact before the lift
    // starts. Rising at 60 for 30 steps then takes the lift from 100 to 40 and the crate from 85
    // to 25.
    steps(*space, 15);
    lift->setVelocity(Vec2(0, -60));
    steps(*space, 30);
    EXPECT_NEAR(lift->position().y, 40, 1e-6);
    EXPECT_NEAR(crate->position().y, 25, 1.0);
}

TEST(Space, AllowRotationFalseKeepsContactsFromTurningTheBody)
{
    // The unlocked run is the control: it proves that this scene really turns a body, without
    // which the exact 0.3 of the locked run would show nothing.
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        auto space = Space::create(Vec2(0, 300));
        box(*space, BodyType::STATIC, Vec2(0, 100), 400, 20);
        auto crate = Body::create(BodyType::DYNAMIC, Vec2(0, 40));
        crate->setAllowRotation(allow);
        crate->addShape(Polygon::box(20, 20));
        // Added after the flag: the shape change must keep the lock.
        crate->addShape(Polygon::rect(10, -10, 20, 5));
        crate->setSpace(space.get());
        // The tilt and the off-centre bar make the crate land unevenly, so the contact pushes back
        // with a torque.
        crate->setRotation(0.3);
        steps(*space, 60);
        if (allow)
            EXPECT_GT(std::fabs(crate->rotation() - 0.3), 0.05);
        else
            EXPECT_DOUBLE_EQ(crate->rotation(), 0.3);
        // The lock shows as an infinite inertia, against which no finite torque can change the
        // angular velocity.
        EXPECT_EQ(std::isinf(crate->inertia()), !allow);
    }
}

TEST(Space, ClearRemovesEveryBodyAndLaterStepsMoveNothing)
{
    auto space = Space::create(Vec2(0, 300));
    auto a = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 5);
    auto b = box(*space, BodyType::STATIC, Vec2(0, 20), 100, 10);
    // The gap is 15 - 5 = 10 and ten steps of fall are enough to cover it, so the ball has reached
    // the floor by the time of the clear and there is a contact to drop.
    steps(*space, 10);
    space->clear();
    EXPECT_TRUE(space->bodies().empty());
    EXPECT_EQ(a->space(), nullptr);
    EXPECT_EQ(space->interactingPairs(), 0u);
    Vec2 at = a->position();
    steps(*space, 10);
    EXPECT_EQ(a->position(), at);
    // Bodies can join again after a clear.
    a->setSpace(space.get());
    // Two steps, since positions move with the velocity of the step before: a body joining at rest
    // would not have moved after one.
    steps(*space, 2);
    EXPECT_NE(a->position(), at);
}

TEST(Space, BodiesKeepTheOrderTheyWereAdded)
{
    auto space = Space::create();
    auto a = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 5);
    auto b = ball(*space, BodyType::DYNAMIC, Vec2(50, 0), 5);
    auto c = ball(*space, BodyType::DYNAMIC, Vec2(100, 0), 5);
    // Leaving and joining again puts the body at the end, so the order becomes a, c, b.
    b->setSpace(nullptr);
    b->setSpace(space.get());
    ASSERT_EQ(space->bodies().size(), 3u);
    EXPECT_EQ(space->bodies()[0], a);
    EXPECT_EQ(space->bodies()[1], c);
    EXPECT_EQ(space->bodies()[2], b);

    // Assigning another space moves the body.
    auto other = Space::create();
    c->setSpace(other.get());
    EXPECT_EQ(space->bodies().size(), 2u);
    EXPECT_EQ(other->bodies().size(), 1u);
    EXPECT_EQ(c->space(), other.get());
}

TEST(Space, PyramidSettlesTheSameWayEveryRun)
{
    // The same scene stepped twice gives the same positions to the last bit.
    auto run = [] {
        auto space = Space::create(Vec2(0, 300));
        box(*space, BodyType::STATIC, Vec2(0, 10), 1000, 20);
        std::vector<std::shared_ptr<Body>> bodies;
        // Row 0 is the top with one box and row 5 the bottom with six, 21 in all. A pitch of 21
        // for boxes of 20 leaves gaps of 1, so the stack starts without overlap, and subtracting
        // row / 2.0 centres each row.
        for (int row = 0; row < 6; ++row)
            for (int i = 0; i <= row; ++i)
                bodies.push_back(
                    box(*space, BodyType::DYNAMIC, Vec2((i - row / 2.0) * 21, -10 - (6 - row) * 21), 20, 20));
        steps(*space, 120);
        double hash = 0;
        // Folding with a factor of 31 makes the result depend on which body is where, not just on
        // the sum of positions. A NaN in one position carries through to the end.
        for (auto& b : bodies) hash = hash * 31 + b->position().x * 7 + b->position().y;
        return hash;
    };
    double first = run();
    EXPECT_EQ(first, run());
    EXPECT_FALSE(std::isnan(first));
}

TEST(Space, SleepingBodiesChangeTypeShapeAndSpaceSafely)
{
    // Each change is made to a sleeping crate that carries another box. The space is passed too,
    // as the clear works on it and not on the body.
    struct Case {
        const char* name;
        std::function<void(Space&, Body&)> change;
    } cases[] = {
        {"to kinematic", [](Space&, Body& b) { b.setType(BodyType::KINEMATIC); }},
        {"to static", [](Space&, Body& b) { b.setType(BodyType::STATIC); }},
        {"scaled", [](Space&, Body& b) { b.scaleShapes(1.5, 1.5); }},
        {"shape removed", [](Space&, Body& b) { b.removeShape(b.shapes().front()); }},
        {"shape added", [](Space&, Body& b) { b.addShape(Circle::create(3, Vec2(0, -12))); }},
        {"removed from space", [](Space&, Body& b) { b.setSpace(nullptr); }},
        {"density changed", [](Space&, Body& b) { b.shapes().front()->material()->setDensity(5); }},
        {"space cleared", [](Space& s, Body&) { s.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto space = Space::create(Vec2(0, 300));
        box(*space, BodyType::STATIC, Vec2(0, 110), 400, 20);
        // A material of its own keeps the density case from reaching the other boxes.
        auto crate = box(*space, BodyType::DYNAMIC, Vec2(0, 90), 20, 20, Material::create());
        auto top = box(*space, BodyType::DYNAMIC, Vec2(0, 69), 20, 20);
        steps(*space, 60);
        ASSERT_TRUE(crate->isSleeping());
        c.change(*space, *crate);
        steps(*space, 30);
        // Capturing starts just before validate(), so messages logged during the steps above do
        // not count.
        testsupport::LogCapture log;
        space->validate();
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(std::isnan(top->position().y));
        // Thirty steps of free fall would take the upper box from about 70 to about 215, so this
        // limit tells falling through the floor from landing on something.
        EXPECT_LT(top->position().y, 200);
    }
}

TEST(Space, UnitsOfTheBodyInterface)
{
    EXPECT_EQ(Units::gravityFromGame(0, 10), Vec2(0, 300));
    EXPECT_EQ(Units::gravityFromGame(-9, 0), Vec2(-270, 0));
    struct Case {
        double degrees;
        int whole;
    } cases[] = {{0.5, 1}, {-0.5, 0}, {-1.5, -1}, {720, 720}, {89.4, 89}};
    // Halves go upwards, not away from zero: -0.5 gives 0 and -1.5 gives -1, where std::round
    // would give -1 and -2. 720 comes back whole, so angles are not wrapped to one turn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(Units::radiansToDegrees(Units::degreesToRadians(c.degrees)), c.whole);
    }
    // Converting NaN to an integer is undefined in C++, so it needs a case of its own, with 0 as
    // the result.
    EXPECT_EQ(Units::radiansToDegrees(NAN), 0);
    EXPECT_DOUBLE_EQ(Units::STEP, 1.0 / 30.0);
}

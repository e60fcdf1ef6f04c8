#include "PhysicsTestSupport.h"
#include "platform/physics/Ray.h"
#include "platform/runtime/Refusal.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace physicstest;

// Inputs the engine underneath would abort on, or that make no sense, are refused with an error the
// caller can catch, and leave the world as it was.
TEST(Guard, RefusedInputsThrowTheNamedErrors)
{
    platform::runtime::Refusal::Throwing refusalsThrow; // the reasons themselves are under test
    auto space = Space::create(Vec2(0, 300));
    auto body = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 5);
    auto mixed = Body::create();
    mixed->addShape(Polygon::box(10, 10));
    mixed->addShape(Circle::create(3));
    auto material = Material::create();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"NaN position", [&] { body->setPosition(Vec2(NAN, 0)); }, "NaN"},
        {"NaN velocity", [&] { body->setVelocity(Vec2(0, NAN)); }, "NaN"},
        {"NaN rotation", [&] { body->setRotation(NAN); }, "NaN"},
        {"NaN angular velocity", [&] { body->setAngularVel(NAN); }, "NaN"},
        {"NaN impulse", [&] { body->applyImpulse(Vec2(NAN, NAN)); }, "NaN"},
        {"NaN force", [&] { body->applyForce(Vec2(NAN, 1)); }, "NaN"},
        {"NaN gravity", [&] { space->setGravity(Vec2(NAN, 1)); }, "NaN"},
        {"NaN drag", [&] { space->setWorldLinearDrag(NAN); }, "NaN"},
        {"NaN body", [&] { Body::create(BodyType::DYNAMIC, Vec2(0, NAN)); }, "NaN"},
        {"infinite position", [&] { body->setPosition(Vec2(INFINITY, 0)); }, "finite"},
        {"infinite velocity", [&] { body->setVelocity(Vec2(0, -INFINITY)); }, "finite"},
        {"infinite rotation", [&] { body->setRotation(INFINITY); }, "finite"},
        {"infinite gravity", [&] { space->setGravity(Vec2(INFINITY, 0)); }, "finite"},
        {"impulse to infinite speed", [&] { body->applyImpulse(Vec2(1e308, 0) * 1e10); }, "finite"},
        {"negative dynamic friction", [&] { material->setDynamicFriction(-0.5); }, "cannot be negative"},
        {"negative static friction", [&] { material->setStaticFriction(-1); }, "cannot be negative"},
        {"negative rolling friction", [&] { material->setRollingFriction(-1); }, "cannot be negative"},
        {"NaN elasticity", [&] { material->setElasticity(NAN); }, "NaN"},
        {"zero density", [&] { material->setDensity(0); }, "density"},
        {"negative friction material", [&] { Material::create(0, -1); }, "cannot be negative"},
        {"non-uniform circle scale", [&] { mixed->scaleShapes(2, 3); }, "non-uniformly scale a circle"},
        {"zero scale", [&] { body->scaleShapes(0, 0); }, "zero"},
        {"zero radius", [&] { Circle::create(0); }, "radius"},
        {"NaN radius", [&] { Circle::create(NAN); }, "radius"},
        {"two vertices",
         [&] {
             Polygon::create({Vec2(0, 0), Vec2(1, 1)});
         },
         "degenerate"},
        {"collinear vertices",
         [&] {
             Polygon::create({Vec2(0, 0), Vec2(1, 1), Vec2(2, 2)});
         },
         "degenerate"},
        {"coincident vertices",
         [&] {
             Polygon::create({Vec2(3, 3), Vec2(3, 3), Vec2(3, 3), Vec2(3, 3)});
         },
         "degenerate"},
        {"NaN vertex",
         [&] {
             Polygon::create({Vec2(0, 0), Vec2(NAN, 1), Vec2(2, 0)});
         },
         "NaN"},
        {"infinite vertex",
         [&] {
             Polygon::create({Vec2(0, 0), Vec2(INFINITY, 1), Vec2(2, 0)});
         },
         "degenerate"},
        {"zero-size box", [&] { Polygon::rect(0, 0, 0, 10); }, "degenerate"},
        {"bounds without shapes", [&] { Body::create()->bounds(); }, "contains shapes"},
        {"zero ray direction",
         [&] {
             RayResultList out;
             space->rayMultiCast(Ray(Vec2(), Vec2()), false, out);
         },
         "Ray::direction is degenerate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "not refused";
        } catch (const platform::runtime::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Nothing of the refused calls reached the world.
    EXPECT_EQ(body->position(), Vec2(0, 0));
    EXPECT_EQ(material->dynamicFriction(), 1);
    EXPECT_EQ(mixed->bounds().width, 10);
    steps(*space, 3);
    EXPECT_FALSE(std::isnan(body->position().y));
}

TEST(Guard, MisusedMembershipIsLoggedAndSkipped)
{
    testsupport::LogCapture log;
    auto space = Space::create();
    auto body = ball(*space, BodyType::DYNAMIC, Vec2(), 5);
    space->addBody(body);
    EXPECT_TRUE(log.contains("already in this space"));
    EXPECT_EQ(space->bodies().size(), 1u);

    space->removeBody(body);
    log.clear();
    space->removeBody(body);
    EXPECT_TRUE(log.contains("not in this space"));
    body->setSpace(nullptr); // already out: nothing to do, nothing logged
    EXPECT_TRUE(space->bodies().empty());

    log.clear();
    space->addBody(nullptr);
    space->step(0);
    space->step(NAN);
    space->step(-DT);
    space->setIterations(0);
    EXPECT_GE(log.lines().size(), 5u);
    EXPECT_EQ(space->stamp(), 0u);
    EXPECT_EQ(space->iterations(), Space::DEFAULT_ITERATIONS);

    // A shape given to a second body moves there.
    auto shape = Circle::create(2);
    auto a = Body::create();
    auto b = Body::create();
    a->addShape(shape);
    b->addShape(shape);
    EXPECT_TRUE(a->shapes().empty());
    EXPECT_EQ(shape->body(), b.get());
}

TEST(Guard, RunawayVelocityIsStoppedInsteadOfReachingTheEngine)
{
    testsupport::LogCapture log;
    auto space = Space::create();
    space->setGravity(Vec2(1.7e308, 0));
    // With a gravity this large every body would count as idle and sleep at once.
    space->setSleepTime(INFINITY);
    auto body = ball(*space, BodyType::DYNAMIC, Vec2(), 5);
    body->setVelocity(Vec2(1.7e308, 0));
    space->step(1.0);
    EXPECT_TRUE(log.contains("infinite velocity"));
    EXPECT_TRUE(std::isfinite(body->velocity().x));
}

// Outside a test of the reasons, a bad value at the border is logged and the call skipped: a NaN or an
// infinity from game data never ends the game, and the world goes on stepping as if the call had not been made.
TEST(Guard, BadValuesThroughEveryBodyAndSpaceSetterAreLoggedAndSkipped)
{
    testsupport::LogCapture log;
    auto space = Space::create(Vec2(0, 300));
    auto floor = box(*space, BodyType::STATIC, Vec2(0, 200), 400, 10);
    auto body = ball(*space, BodyType::DYNAMIC, Vec2(0, 0), 5);
    const Vec2 origin(0, 0);
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        SCOPED_TRACE(bad);
        size_t before = log.lines().size();
        body->setPosition(Vec2(bad, 1));
        body->setPosition(Vec2(1, bad));
        body->setVelocity(Vec2(bad, 0));
        body->setRotation(bad);
        body->setAngularVel(bad);
        body->applyForce(Vec2(0, bad));
        body->applyImpulse(Vec2(bad, bad));
        Vec2 at(bad, 0);
        body->applyImpulse(Vec2(1, 0), &at);
        body->translateShapes(Vec2(bad, 0));
        body->rotateShapes(bad);
        body->scaleShapes(bad, 1);
        space->setGravity(Vec2(0, bad));
        space->setWorldLinearDrag(bad);
        space->setWorldAngularDrag(bad);
        floor->setPosition(Vec2(5, 5)); // a static body inside a space cannot move
        floor->setVelocity(Vec2(5, 5));
        floor->setRotation(1);
        // Each refused call left one line in the program's format, naming the operation's own source file.
        size_t refused = log.lines().size() - before;
        EXPECT_GE(refused, 14u);
        for (size_t k = before; k < log.lines().size(); ++k) {
            const std::string& line = log.lines()[k];
            EXPECT_NE(line.find(".cpp:"), std::string::npos) << line;
            EXPECT_NE(line.find("call skipped"), std::string::npos) << line;
        }
        EXPECT_EQ(body->position(), origin);
        EXPECT_EQ(body->velocity(), Vec2());
        EXPECT_EQ(body->rotation(), 0);
        EXPECT_EQ(space->gravity(), Vec2(0, 300));
        EXPECT_EQ(space->worldLinearDrag(), Space::create()->worldLinearDrag());
        EXPECT_EQ(floor->position(), Vec2(0, 200));
    }
    EXPECT_EQ(Body::create(BodyType::DYNAMIC, Vec2(NAN, 3))->position(), Vec2()); // made at the origin
    EXPECT_EQ(Body::create()->bounds().width, 0);
    // The game keeps stepping: the ball falls onto the floor and rests there.
    steps(*space, 90);
    EXPECT_TRUE(std::isfinite(body->position().y));
    EXPECT_NEAR(body->position().y, 200 - 5 - 5, 1.0);
    EXPECT_GT(platform::runtime::Refusal::refusedCount(), 40u);
}

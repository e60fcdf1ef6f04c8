// The physics world: gravity from the game, the shared world drag, the fixed step, removal of bodies and the
// debug drawing.

#include "platform/display/Shape.h"
#include "platform/physics/ShapeDebug.h"
#include "sim/SimFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using simtest::SimFixture;

namespace {

// The tests exercise a real NapeSim by changing game-side inputs (world gravity, the static drag,
// class flags) and then reading the engine's space directly. Bodies mostly arrive through the
// fixture's spawn, which builds a body and adds it to the current space. Drag is shared by all
// worlds and outlives each of them, so it has to be put back after every test. Failures in the
// physics world are reported through the log, which is why several tests capture it.
class PhysicsWorld : public SimFixture {
protected:
    void TearDown() override
    {
        // This must come before the base teardown, while the fixture's world still exists. The
        // drag test expects to start from 0.15.
        sim::NapeSim::set_drag(0.15);
        SimFixture::TearDown();
    }
};

TEST_F(PhysicsWorld, GravityIsTheGamesTimesThirty)
{
    struct Case {
        int gx, gy;
        double ex, ey;
    };
    // In the last row 3000000000 exceeds the largest 32-bit int, so it becomes 3000000000 -
    // 4294967296 = -1294967296.
    const Case cases[] = {
        {0, 10, 0, 300},
        {-9, 0, -270, 0},
        {0, 0, 0, 0},
        // The product is a 32-bit one: it wraps rather than overflowing.
        {100000000, 0, double(int32_t(uint32_t(100000000) * 30u)), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gx << ", " << c.gy);
        world.gravityX = c.gx;
        world.gravityY = c.gy;
        // Gravity is set before the world is created, so each row builds its own; the fixture's
        // world was made with gravity 10.
        auto made = sim::NapeSim::create();
        EXPECT_EQ(made->space->gravity().x, c.ex);
        EXPECT_EQ(made->space->gravity().y, c.ey);
    }
}

TEST_F(PhysicsWorld, DragIsClampedAndRetunesTheCurrentWorld)
{
    EXPECT_DOUBLE_EQ(sim::NapeSim::get_drag(), 0.15);
    EXPECT_DOUBLE_EQ(sim->space->worldLinearDrag(), 0.015);
    EXPECT_DOUBLE_EQ(sim->space->worldAngularDrag(), 0.015);
    struct Case {
        double given, settled, engine;
    };
    // Values settle between 0 and 600, NaN counts as 0, and the engine gets a tenth of the result:
    // 1000 becomes 600, then 60. The last row must leave the drag at 0.15, because the check after
    // the loop sets that same value again.
    const Case cases[] = {
        {15, 15, 1.5}, {-5, 0, 0}, {std::nan(""), 0, 0}, {1000, 600, 60}, {600, 600, 60}, {0.15, 0.15, 0.015},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_DOUBLE_EQ(sim::NapeSim::set_drag(c.given), c.settled);
        EXPECT_DOUBLE_EQ(sim::NapeSim::get_drag(), c.settled);
        EXPECT_DOUBLE_EQ(sim->space->worldLinearDrag(), c.engine);
        EXPECT_DOUBLE_EQ(sim->space->worldAngularDrag(), c.engine);
    }

    // The value drag already reads touches no world.
    sim->space->setWorldLinearDrag(7);
    // Had the call reached the space, the 7 planted there would have become 0.015.
    EXPECT_DOUBLE_EQ(sim::NapeSim::set_drag(0.15), 0.15);
    EXPECT_DOUBLE_EQ(sim->space->worldLinearDrag(), 7);

    // A world built later starts from the drag in force.
    sim::NapeSim::set_drag(15);
    auto later = sim::NapeSim::create();
    EXPECT_DOUBLE_EQ(later->space->worldLinearDrag(), 1.5);
    EXPECT_DOUBLE_EQ(later->space->worldAngularDrag(), 1.5);
}

TEST_F(PhysicsWorld, ThirtyUpdatesAreOneSecondOfFall)
{
    auto& cls = makeClass();
    // The flags are set before spawn, which builds the body from the class.
    cls.moves = true;
    cls.gravityEnabled = true;
    auto e = spawn(cls, 0, 0);
    const double startY = bodyOf(*e).position().y;
    // The step is fixed: real time between updates does not matter.
    for (int i = 0; i < 30; ++i) sim->update();
    const double fallen = bodyOf(*e).position().y - startY;
    // 1/2 g t^2 = 150 px at 300 px/s^2; the fixed-step integration lands a few pixels beyond.
    EXPECT_NEAR(fallen, 150, 8);
    // Thirty steps of 1/30 s add about 10 px/s each.
    EXPECT_NEAR(bodyOf(*e).velocity().y, 300, 3);
}

TEST_F(PhysicsWorld, RemovingBodiesAndTheirRefusals)
{
    auto& cls = makeClass();
    auto e = spawn(cls);
    ASSERT_EQ(sim->space->bodies().size(), 1u);
    testsupport::LogCapture log;
    sim->destroyPhysics(nullptr);
    EXPECT_TRUE(log.hasMessage("ERROR: cannot remove null Nape physics body"));
    // This object never went through addBody, so the space holds nothing of it and its count stays
    // at one.
    sim::NapePhysics bodiless(0, 0);
    sim->destroyPhysics(&bodiless);
    EXPECT_TRUE(log.hasMessage("ERROR: unable to remove physics from Nape Sim"));
    EXPECT_EQ(sim->space->bodies().size(), 1u);

    sim->destroyPhysics(e->physics.get());
    EXPECT_TRUE(sim->space->bodies().empty());
    // The body and its body object stay with the entity.
    EXPECT_NE(physicsOf(*e).body, nullptr);

    // The first body is already out, so cleanup needs new ones to remove. The update afterwards
    // checks that an emptied world can still step.
    spawn(cls);
    spawn(cls);
    sim->cleanup();
    EXPECT_TRUE(sim->space->bodies().empty());
    sim->update();
}

TEST_F(PhysicsWorld, ParticlesGetCollidingSolidBodiesAndRaycastAnswersNothing)
{
    auto& cls = makeClass();
    // Unlike spawn, make leaves the entity without physics; it is attached by hand so that
    // addParticle does the adding.
    auto e = make(cls);
    e->physics = sim::NapePhysics::create(0, 0);
    auto particle = std::make_shared<leveltest::FixtureParticle>();
    particle->entity = e;
    sim->addParticle(particle);
    auto& body = bodyOf(*e);
    EXPECT_EQ(body.space(), sim->space.get());
    EXPECT_FALSE(body.shapes().at(0)->sensorEnabled());
    EXPECT_TRUE(body.cbTypes().has(sim::NapeSim::get_collisionAny()));

    // The answer is null even though the space holds a body.
    EXPECT_EQ(sim->raycast(math::Vector2D(-100, 0), math::Vector2D(100, 0), 0), nullptr);
}

TEST_F(PhysicsWorld, DebugDrawingShowsTheBodies)
{
    auto& cls = makeClass();
    spawn(cls, 100, 100);
    ASSERT_EQ(sim->numChildren(), 1);
    EXPECT_EQ(sim->getChildAt(0), sim->debug->display());
    EXPECT_EQ(sim->debug->bgColour(), 0xFFFFFFFFu);
    EXPECT_DOUBLE_EQ(sim->debug->thickness(), 1.0);
    sim->render();
    EXPECT_FALSE(sim->debug->primitives().empty());

    testsupport::LogCapture log;
    sim->debugDump();
    EXPECT_TRUE(log.hasMessage("DUMP NAPE SPACE:"));
    EXPECT_TRUE(log.contains("  BODY => "));
    // The entity is number 1 because the fixture counts from one afresh in each test.
    EXPECT_TRUE(log.contains(" - [Entity Object 1]"));
}

} // namespace

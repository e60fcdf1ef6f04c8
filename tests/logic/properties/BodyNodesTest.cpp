// Velocity and Material on the fixture's bodies: velocity components replaced (y downward, "forward" after a
// turn), a bodiless entity passing the signal on; friction, bounce and density written into every shape of a
// compound body, the density floor, negative friction, and the class's material back once the body is rebuilt.

#include "ActionFixture.h"
#include "platform/physics/Body.h"
#include "platform/physics/Material.h"

namespace actiontest {
namespace {

// Sends signals into the two nodes and reads the effect straight from the entity's body, while a
// recorder shows what was passed on. SetUp gives four classes the same graph, with both nodes
// leading to one recorder, so a received value tells neither the node nor the port it came from.
// The tests that loop over rows reuse bodies from row to row, so they clear the recorder, and
// where it matters restore the starting state, before the next signal.
class BodyNodesTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        Value links = Value::array();
        allOutputsTo(links, "velocity", 3, "out");
        allOutputsTo(links, "material", 3, "out");
        for (int classId : {11, 14, 15, 18})
            build(classId,
                  Value::array({node("logic.properties.Physics", "velocity", 3, 3),
                                node("logic.properties.Material", "material", 3, 3), recorder("out")}),
                  links);
    }
};

TEST_F(BodyNodesTest, VelocityReplacesOneComponentOrBothAlongTheFacing)
{
    struct Row {
        const char* name;
        int entityId;
        // A turn of 0 or more is an absolute angle set before the signal; -1 leaves the entity
        // with the facing its class gave it.
        int turn;
        int input;
        int value;
        double vx, vy;
    } rows[] = {
        {"x 5 keeps the vertical speed", 101, 0, 0, 5, 5, 3},
        {"x 0 stops the horizontal motion only", 101, 0, 0, 0, 0, 3},
        {"y 10 moves downward", 101, 0, 1, 10, 10, 10},
        {"y -10 moves upward", 101, 0, 1, -10, 10, -10},
        {"forward 10 facing right", 101, 0, 2, 10, 10, 0},
        {"forward 10 after a turn of 90", 101, 90, 2, 10, 0, 10},
        {"forward 0 stops both", 101, 0, 2, 0, 0, 0},
        {"forward 10 on a class facing up", 109, -1, 2, 10, 0, -10},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto e = entity(r.entityId);
        if (r.turn >= 0) e->rotate(r.turn, false, true);
        // Each row starts from (10, 3), which makes an untouched component visible: x 5 gives (5,
        // 3) and y 10 gives (10, 10). Without this the speed left by the row before would carry
        // over.
        nape(r.entityId).set_velocityX(10);
        nape(r.entityId).set_velocityY(3);
        received().clear();
        signal(e->get_entityClass()->get_id(), "velocity", r.entityId, r.value, r.input);
        EXPECT_NEAR(velocityOf(r.entityId).x, r.vx, 1e-4);
        EXPECT_NEAR(velocityOf(r.entityId).y, r.vy, 1e-4);
        EXPECT_EQ(valuesOf("out"), std::vector<int>{r.value}) << "the value that arrived, on the same index";
    }
}

TEST_F(BodyNodesTest, BodilessEntitiesPassBothSignalsOnSilently)
{
    testsupport::LogCapture log;
    // The two values differ, so the recorder's list proves that both nodes passed their signal on,
    // and in this order.
    signal(15, "velocity", 106, 7, 2);
    signal(15, "material", 106, 8, 1);
    EXPECT_EQ(valuesOf("out"), (std::vector<int>{7, 8}));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(BodyNodesTest, MaterialWritesEveryShapeOfACompoundBody)
{
    auto* body = nape(105).body.get();
    // With a single shape the loop below could not tell writing every shape from writing only the
    // first.
    ASSERT_GT(body->shapes().size(), 1u);
    // -1 marks a property the row does not check. One friction value sets three coefficients: 50
    // gives 50/100 = 0.5 dynamic, 50/50 = 1.0 static and 50/100000 = 0.0005 rolling. Bounce is
    // value/100 times 2.05, so -40 gives -0.82. Density is value/50 but at least 0.1: 4 would give
    // 0.08 and becomes 0.1.
    struct Row {
        int input;
        int value;
        double dynamicFriction, staticFriction, rollingFriction, elasticity, density;
    } rows[] = {
        {0, 50, 0.5, 1.0, 0.0005, -1, -1}, {1, 100, -1, -1, -1, 2.05, -1}, {1, 0, -1, -1, -1, 0, -1},
        {1, -40, -1, -1, -1, -0.82, -1},   {2, 50, -1, -1, -1, -1, 1.0},   {2, 4, -1, -1, -1, -1, 0.1},
        {2, 0, -1, -1, -1, -1, 0.1},       {2, -30, -1, -1, -1, -1, 0.1},  {2, 125, -1, -1, -1, -1, 2.5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "input " << r.input << " value " << r.value);
        received().clear();
        signal(14, "material", 105, r.value, r.input);
        for (const auto& shape : body->shapes()) {
            const auto& m = *shape->material();
            if (r.dynamicFriction >= 0) {
                EXPECT_DOUBLE_EQ(m.dynamicFriction(), r.dynamicFriction);
            }
            if (r.staticFriction >= 0) {
                EXPECT_DOUBLE_EQ(m.staticFriction(), r.staticFriction);
            }
            if (r.rollingFriction >= 0) {
                EXPECT_DOUBLE_EQ(m.rollingFriction(), r.rollingFriction);
            }
            // Elasticity may be negative, as in the -0.82 row, so only exactly -1 means unchecked
            // here.
            if (r.elasticity != -1) {
                EXPECT_DOUBLE_EQ(m.elasticity(), r.elasticity);
            }
            if (r.density >= 0) {
                EXPECT_DOUBLE_EQ(m.density(), r.density);
            }
        }
        // The incoming number goes on, not the stored one: a density of 4 leaves as 4 although 0.1
        // was written.
        EXPECT_EQ(valuesOf("out"), std::vector<int>{r.value});
    }
}

TEST_F(BodyNodesTest, NegativeFrictionBecomesZeroWithALogLine)
{
    testsupport::LogCapture log;
    signal(11, "material", 101, -20, 0);
    EXPECT_EQ(log.count("is below 0; using 0"), 1u);
    const auto& m = *nape(101).body->shapes().front()->material();
    EXPECT_EQ(m.dynamicFriction(), 0);
    EXPECT_EQ(m.staticFriction(), 0);
    EXPECT_EQ(valuesOf("out"), std::vector<int>{-20});
}

TEST_F(BodyNodesTest, ChangesReachOneBodyOnlyAndARebuiltBodyHasTheClassMaterial)
{
    signal(11, "material", 101, 30, 0);
    signal(11, "material", 101, 200, 2);
    EXPECT_DOUBLE_EQ(nape(101).body->shapes().front()->material()->dynamicFriction(), 0.3);
    EXPECT_DOUBLE_EQ(nape(102).body->shapes().front()->material()->dynamicFriction(), 0.5)
        << "another entity of the class keeps the class's friction";
    // The capsule's shapes share a material with every capsule of the level: a change stays on this body.
    signal(14, "material", 105, 10, 0);
    entity(101)->rebuildPhysics(*current()->simulator);
    // Taken after the rebuild, because a reference into the earlier body would not show the new
    // one's material.
    const auto& m = *nape(101).body->shapes().front()->material();
    EXPECT_DOUBLE_EQ(m.dynamicFriction(), 0.5);
    EXPECT_DOUBLE_EQ(m.staticFriction(), 1.0);
    EXPECT_DOUBLE_EQ(m.density(), 1.0);
    // The class's bounce goes through the same 2.05 factor as the bounce input, here 0.2 * 2.05 =
    // 0.41.
    EXPECT_DOUBLE_EQ(m.elasticity(), 0.2 * 2.05);
}

} // namespace
} // namespace actiontest

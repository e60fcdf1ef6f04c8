// The PointAt node: the angle table, the turn toward the current rotation past half a turn, coordinates that
// must arrive within one processed frame (either order), the -999 marker, a point on the entity itself, a
// static body made kinematic once, a bodiless entity, and records kept while an entity is out of play.

#include "logic/components/PointAt.h"

#include "logic/properties/ActionFixture.h"
#include "platform/physics/Body.h"

namespace actiontest {
namespace {

// Feeds x and y by hand into a PointAt node's inputs 0 and 1 and checks the angle that leaves
// output 0 for the "rot" recorder, along with the entity's own rotation. A pair belongs to one
// processed frame, so where a test steps a frame is part of what it checks. The three classes have
// the same graph and recorder tag, so a test that switches class has to clear the record first.
class PointAtTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        for (int classId : {11, 13, 15})
            build(classId, Value::array({node("logic.components.PointAt", "point", 2, 1), recorder("rot")}),
                  Value::array({link("point", 0, "rot")}));
        // The angle rows and pairing tests count on this centre: (200, 100) lies at 0 degrees and
        // (100, 200) at 90.
        nape(101).moveTo(100, 100, true);
    }
    // Sends x before y. If the entity already has a full pair in this frame, the x alone turns it
    // toward the new x and old y, so one call then gives two angles.
    void pointAt(int classId, int entityId, int x, int y)
    {
        signal(classId, "point", entityId, x, 0);
        signal(classId, "point", entityId, y, 1);
    }
};

TEST_F(PointAtTest, TurnsTowardThePointAndSendsTheAngle)
{
    // Rotation may leave the -180 to 180 range: (2, 83) lies at about -170, which is 340 away from
    // a start of 170, so 360 is added and 190 is sent. A difference of exactly 180, as in "left",
    // stays as it is.
    struct Row {
        const char* name;
        int start;
        int x, y;
        int angle;
    } rows[] = {
        {"right", 0, 200, 100, 0},
        {"down", 0, 100, 200, 90},
        {"up", 0, 100, 0, -90},
        {"left", 0, 0, 100, 180},
        {"the entity's own place", 0, 100, 100, 0},
        {"past half a turn from 170 toward -170", 170, 2, 83, 190},
        {"past half a turn from -170 toward 170", -170, 2, 117, -190},
        {"down-left, truncated", 0, 50, 150, 135},
    };
    // The frame stepped after each row drops its pair; otherwise the next row's x would fire with
    // the old y and add a second record.
    auto ball = entity(101);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ball->rotate(r.start, false, true);
        received().clear();
        pointAt(11, 101, r.x, r.y);
        EXPECT_EQ(received(), (std::vector<Got>{{"rot", r.angle, 101}}));
        EXPECT_EQ(ball->get_rot(), r.angle);
        frames(1);
    }
}

TEST_F(PointAtTest, BothCoordinatesMustArriveInOneFrame)
{
    signal(11, "point", 101, 200, 0);
    frames(1);
    signal(11, "point", 101, 200, 1);
    EXPECT_TRUE(received().empty()) << "the new frame forgot the x";
    signal(11, "point", 101, 100, 0);
    EXPECT_EQ(valuesOf("rot"), std::vector<int>{90}) << "an x in the same frame completes the pair";
    signal(11, "point", 101, 200, 0);
    EXPECT_EQ(valuesOf("rot"), (std::vector<int>{90, 45})) << "a ready pair turns again toward the newest";

    frames(1);
    received().clear();
    signal(11, "point", 101, 200, 1);
    signal(11, "point", 101, 100, 0);
    EXPECT_EQ(valuesOf("rot"), std::vector<int>{90}) << "y first works alike";
}

TEST_F(PointAtTest, MinusNineHundredNinetyNineCountsAsNotReceived)
{
    // The marker leaves x open while y = 100 is kept, so the later x alone completes (200, 100),
    // at angle 0.
    signal(11, "point", 101, -999, 0);
    signal(11, "point", 101, 100, 1);
    EXPECT_TRUE(received().empty());
    signal(11, "point", 101, 200, 0);
    EXPECT_EQ(valuesOf("rot"), std::vector<int>{0});
}

TEST_F(PointAtTest, StaticBodyIsMadeKinematicOnceAndBodilessEntitiesStillTurn)
{
    // The second call finds the body already kinematic, hence one log line for several turns.
    testsupport::LogCapture log;
    const auto crate = entity(104)->get_origin();
    pointAt(13, 104, static_cast<int>(crate.x), static_cast<int>(crate.y) + 50);
    pointAt(13, 104, static_cast<int>(crate.x) - 50, static_cast<int>(crate.y));
    EXPECT_EQ(log.count("Make static body kinematic so it can rotate to PointAt"), 1u);
    EXPECT_TRUE(nape(104).body->isKinematic());
    EXPECT_EQ(entity(104)->get_rot(), 180);

    received().clear();
    const auto marker = entity(106)->get_origin();
    pointAt(15, 106, static_cast<int>(marker.x), static_cast<int>(marker.y) + 10);
    EXPECT_EQ(valuesOf("rot"), std::vector<int>{90});
    EXPECT_NEAR(entity(106)->forward.y, 1, 1e-5);
}

TEST_F(PointAtTest, RecordOfAnEntityOutOfPlayIsKept)
{
    // No frame is stepped in this test, so the x of 5 can still pair with the y sent after removal
    // and reset.
    auto* point = static_cast<logic::components::PointAt*>(nodeById(11, "point"));
    auto ball = entity(102);
    signal(11, "point", 102, 5, 0);
    current()->removeFromGame(ball);
    ASSERT_TRUE(ball->zombie);
    EXPECT_EQ(point->states.count(ball), 1u) << "kept for the node's life";
    logic::Node::resetAll(false);
    EXPECT_EQ(point->states.count(ball), 1u) << "a reset does not reach it either";
    point->shared_from_this()->evaluate(ball, 7, 1);
    EXPECT_EQ(valuesOf("rot").size(), 1u) << "the x of this frame is still there";
}

} // namespace
} // namespace actiontest

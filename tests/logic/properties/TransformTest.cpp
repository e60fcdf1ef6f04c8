// Rotation, Size and Alpha on the fixture game's entities: the angle sent on (remainders keep their sign), a
// static body made kinematic once, a bodiless entity still turned; sizes per axis and back, the floor of 0 on a
// falling body whose physics keeps stepping; opacity clamped.

#include "ActionFixture.h"
#include "assets/Image.h"
#include "platform/display/Tile.h"
#include "platform/physics/Body.h"

namespace actiontest {
namespace {

// Drives Rotation, Scale and Alpha nodes by signals and checks the entity's state, the value sent
// on and, after a frame, the tile. One graph is built on four classes, so the same nodes can be
// tried on still, falling, static and bodiless entities. Signals change the entity at once, but
// the tile is only compared after a frame has run. Rotation has a recorder for each output, while
// the three Scale outputs share one.
class TransformTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        for (int classId : {11, 12, 13, 15}) {
            build(classId,
                  Value::array({node("logic.properties.Rotation", "rot", 2, 2),
                                node("logic.properties.Scale", "size", 3, 3),
                                node("logic.properties.Alpha", "alpha", 1, 1), recorder("rot set"), recorder("rot add"),
                                recorder("size"), recorder("alpha")}),
                  Value::array({link("rot", 0, "rot set"), link("rot", 1, "rot add"), link("size", 0, "size"),
                                link("size", 1, "size"), link("size", 2, "size"), link("alpha", 0, "alpha")}));
        }
    }
};

TEST_F(TransformTest, RotationSetsOrAddsAndSendsTheReducedAngle)
{
    struct Row {
        const char* name;
        int start;
        int input;
        int value;
        const char* tag;
        // The angle is the remainder by 360 with its sign kept: 350 + 30 = 380 gives 20, and -450
        // gives -90, not 270. A sum already within a turn stays as it is: 30 - 100 = -70.
        int angle;
    } rows[] = {
        {"set 450", 0, 0, 450, "rot set", 90},        {"set -30", 0, 0, -30, "rot set", -30},
        {"add 30 at 350", 350, 1, 30, "rot add", 20}, {"add -100 at 30", 30, 1, -100, "rot add", -70},
        {"set -450", 0, 0, -450, "rot set", -90},
    };
    auto ball = entity(101);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Puts the entity at the starting angle directly, so nothing is sent and the adding rows
        // have a known base.
        ball->rotate(r.start, false, false);
        received().clear();
        signal(11, "rot", 101, r.value, r.input);
        EXPECT_EQ(received(), (std::vector<Got>{{r.tag, r.angle, 101}}));
        EXPECT_EQ(ball->get_rot(), r.angle);
        EXPECT_TRUE(ball->rotateImage);
    }
    // Only the last row's angle, -90, reaches this comparison, since no frame ran inside the loop.
    frames(1);
    EXPECT_DOUBLE_EQ(ball->tile->rotation(), ball->get_rot()) << "the tile follows the turned entity";
}

TEST_F(TransformTest, StaticBodyBecomesKinematicOnceAndTurns)
{
    auto* body = nape(104).body.get();
    ASSERT_TRUE(body->isStatic());
    testsupport::LogCapture log;
    // The first signal finds a static body and converts it. The second finds it kinematic, so it
    // only adds: 45 + 10 = 55, with the message still logged once.
    signal(13, "rot", 104, 45, 0);
    signal(13, "rot", 104, 10, 1);
    EXPECT_EQ(log.count("Make static body kinematic so it can rotate"), 1u);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(entity(104)->get_rot(), 55);
    EXPECT_EQ(valuesOf("rot add"), std::vector<int>{55});
}

TEST_F(TransformTest, BodilessEntityStillTurnsItsFacing)
{
    auto marker = entity(106);
    ASSERT_EQ(marker->physics, nullptr);
    signal(15, "rot", 106, 10, 1);
    EXPECT_EQ(valuesOf("rot add"), std::vector<int>{10});
    // The tolerance is tighter than the gap that full-precision pi would leave here, about 1.5e-7
    // in y, so the shortened 3.14159 is part of what is checked.
    EXPECT_NEAR(marker->forward.x, std::cos(10 * 3.14159 / 180), 1e-9);
    EXPECT_NEAR(marker->forward.y, std::sin(10 * 3.14159 / 180), 1e-9);
}

TEST_F(TransformTest, SizeIsAPercentageOfTheInitialScalePerAxis)
{
    auto ball = entity(101);
    // A starting scale of 2 tells a percentage of the initial scale from a plain factor: 50 must
    // give 1, not 0.5.
    ball->initialScale = math::Vector2D(2, 2);
    ball->currentScale = math::Vector2D(2, 2);
    struct Step {
        int input;
        int value;
        double x, y;
        // Input 0 sets both axes, 1 only x and 2 only y. Each step starts from the scale left by
        // the one before, so 50 on y after 100 on both gives (2, 1). The last step returns from 0
        // to 2, which works only because the percentage is taken of the initial scale and not of
        // the current one.
        int sent;
    } steps[] = {{0, 50, 1, 1, 50},   {0, 100, 2, 2, 100}, {2, 50, 2, 1, 50}, {0, 100, 2, 2, 100},
                 {1, 25, 0.5, 2, 25}, {0, 250, 5, 5, 250}, {0, -20, 0, 0, 0}, {0, 100, 2, 2, 100}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "input " << s.input << " value " << s.value);
        received().clear();
        signal(11, "size", 101, s.value, s.input);
        EXPECT_DOUBLE_EQ(ball->currentScale.x, s.x);
        EXPECT_DOUBLE_EQ(ball->currentScale.y, s.y);
        EXPECT_EQ(valuesOf("size"), std::vector<int>{s.sent});
        frames(1);
        EXPECT_DOUBLE_EQ(ball->tile->scaleX(), s.x) << "drawn at that scale";
        EXPECT_DOUBLE_EQ(ball->tile->scaleY(), s.y);
    }
}

TEST_F(TransformTest, SizeZeroOnAFallingBodyDrawsNothingWhileItsBodyKeepsFalling)
{
    auto faller = entity(103);
    frames(2);
    // A negative size is floored to 0, and the floored value is what gets sent.
    signal(12, "size", 103, -5, 0);
    EXPECT_EQ(valuesOf("size"), std::vector<int>{0});
    const double y0 = nape(103).get_fastPos().y;
    frames(3);
    EXPECT_EQ(faller->tile->scaleX(), 0);
    EXPECT_EQ(faller->tile->scaleY(), 0);
    // The tile may shrink to 0 but the body stops at 0.01, so the two scales differ here on
    // purpose.
    EXPECT_DOUBLE_EQ(nape(103).lastScaleX, 0.01) << "the body at the physics floor";
    EXPECT_DOUBLE_EQ(nape(103).lastScaleY, 0.01);
    EXPECT_GT(nape(103).get_fastPos().y, y0) << "the step goes on";
    // Going back to 100 must restore both the tile and the body, so neither floor is remembered as
    // the new base.
    signal(12, "size", 103, 100, 0);
    frames(1);
    EXPECT_EQ(faller->tile->scaleX(), 1);
    EXPECT_DOUBLE_EQ(nape(103).lastScaleX, 1);
}

TEST_F(TransformTest, AlphaClampsToFullAndNone)
{
    auto ball = entity(101);
    struct Row {
        int value;
        int sent;
        // The clamped percentage is sent and its hundredth is drawn: 150 is sent as 100 and gives
        // alpha 1, while -5 is sent as 0.
        double alpha;
    } rows[] = {{50, 50, 0.5}, {150, 100, 1}, {-5, 0, 0}, {100, 100, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        received().clear();
        signal(11, "alpha", 101, r.value, 0);
        EXPECT_EQ(valuesOf("alpha"), std::vector<int>{r.sent});
        frames(1);
        EXPECT_DOUBLE_EQ(ball->tile->alpha(), r.alpha);
    }
}

} // namespace
} // namespace actiontest

// The Flip node: flip, back and toggle sequences with the body turned half a turn (or mirrored about the
// vertical axis with globalAxis), vertical mirroring, a capsule body's shapes turned, rotating attachments
// mirrored with it, and the invalid index logged once per rotating attachment.

#include "ActionFixture.h"
#include "assets/Image.h"
#include "platform/display/Tile.h"
#include "platform/physics/Body.h"

namespace actiontest {
namespace {

// Signals Flip nodes and checks three things that must stay in step: the image's mirror flag, the
// entity's rotation or facing, and, where there is a body, its shapes. SetUp gives three classes
// the same three nodes, one plain, one with globalAxis and one with vertical, and links only some
// of their ports to the recorder. The mirror flag persists between signals and decides whether the
// next one turns anything, so a sequence gives different results from another starting state.
class FlipTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        for (int classId : {11, 14, 15}) {
            build(classId,
                  Value::array({node("logic.properties.Flip", "flip", 3, 3),
                                node("logic.properties.Flip", "global", 3, 3, Value{{"globalAxis", true}}),
                                node("logic.properties.Flip", "vertical", 3, 3, Value{{"vertical", true}}),
                                recorder("out")}),
                  Value::array({link("flip", 0, "out"), link("flip", 1, "out"), link("flip", 2, "out"),
                                link("global", 2, "out")}));
        }
    }
    std::shared_ptr<assets::Image> imageOf(int id) { return entity(id)->get_image(); }
};

TEST_F(FlipTest, SequencesMirrorTheImageAndTurnTheBody)
{
    // The flag and angle are those expected after the step; turned is false where the signal must
    // change nothing, which skips the check on rotateImage.
    struct Step {
        const char* node;
        int input;
        bool reversed;
        int rot;
        bool turned = true;
    };
    // A half turn adds 180 and wraps: toggling from 30 gives 210, then 390, which is 30 again.
    // About the vertical axis the angle becomes 180 minus itself: 30 gives 150, and 150 gives 30.
    struct Row {
        const char* name;
        int start;
        std::vector<Step> steps;
    } rows[] = {
        {"flip twice mirrors and turns once", 0, {{"flip", 0, true, 180}, {"flip", 0, true, 180, false}}},
        {"back on an unmirrored entity changes nothing", 20, {{"flip", 1, false, 20, false}}},
        {"flip then back", 20, {{"flip", 0, true, 200}, {"flip", 1, false, 20}}},
        {"toggle twice turns a full turn", 30, {{"flip", 2, true, 210}, {"flip", 2, false, 30}}},
        {"toggle twice about the vertical axis", 30, {{"global", 2, true, 150}, {"global", 2, false, 30}}},
        {"an unknown input toggles", 0, {{"flip", 7, true, 180}}},
    };
    auto ball = entity(101);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one entity, and the first leaves it mirrored. Without this reset the flip
        // in a later row would find nothing to do and the angle would stay at its start.
        imageOf(101)->flip(false);
        ball->rotate(r.start, false, true);
        for (const auto& s : r.steps) {
            received().clear();
            signal(11, s.node, 101, 5, s.input);
            EXPECT_EQ(imageOf(101)->reversed, s.reversed);
            EXPECT_EQ(ball->get_rot(), s.rot);
            if (s.turned) {
                EXPECT_FALSE(ball->rotateImage) << "the sprite no longer follows the turn by itself";
            }
            // Input 7 has no output of the same index, so nothing is expected at the recorder.
            if (s.input <= 2) {
                EXPECT_EQ(valuesOf("out"), std::vector<int>{5}) << "passed on";
            }
        }
    }
}

TEST_F(FlipTest, VerticalMirrorsUpsideDownAndSwitchingItDoesNotTurnAgain)
{
    auto ball = entity(101);
    signal(11, "flip", 101, 1, 0);
    // The mirroring is read from the tile's scale here, so a frame runs first to bring the tile up
    // to date with the entity.
    frames(1);
    EXPECT_LT(ball->tile->scaleX(), 0) << "mirrored left-right";
    EXPECT_GT(ball->tile->scaleY(), 0);
    EXPECT_EQ(ball->get_rot(), 180);
    signal(11, "vertical", 101, 1, 0);
    frames(1);
    EXPECT_TRUE(imageOf(101)->verticalFlip);
    EXPECT_GT(ball->tile->scaleX(), 0);
    EXPECT_LT(ball->tile->scaleY(), 0) << "now upside down";
    EXPECT_EQ(ball->get_rot(), 180) << "already mirrored: the body is not turned";
}

TEST_F(FlipTest, CapsuleShapesTurnHalfATurnAboutTheBodyOrigin)
{
    auto* body = nape(105).body.get();
    ASSERT_EQ(body->shapes().size(), 3u);
    std::vector<double> before;
    // A half turn about the origin takes (x, y) to (-x, -y), so a shape centred at y = 8 must end
    // at -8. The centres are in body coordinates, where turning the body's angle alone would not
    // show.
    for (const auto& s : body->shapes()) before.push_back(s->localCOM().y);
    signal(14, "flip", 105, 1, 0);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(body->shapes()[i]->localCOM().y, -before[i], 1e-9) << i;
    EXPECT_TRUE(imageOf(105)->reversed);
}

TEST_F(FlipTest, BodilessEntityIsMirroredAndItsFacingTurned)
{
    auto marker = entity(106);
    ASSERT_EQ(marker->physics, nullptr);
    signal(15, "flip", 106, 3, 0);
    EXPECT_TRUE(imageOf(106)->reversed);
    // Compared with a tolerance, since a facing turned by 180 degrees need not come out as exactly
    // -1.
    EXPECT_NEAR(marker->forward.x, -1, 1e-5);
    EXPECT_EQ(valuesOf("out"), std::vector<int>{3});
}

TEST_F(FlipTest, RotatingAttachmentsAreMirroredWithTheCarrier)
{
    auto ball = entity(101);
    auto rider = cls(11)->createEntity(0, 0, false);
    auto passenger = cls(11)->createEntity(0, 0, false);
    auto loose = cls(11)->createEntity(0, 0, false);
    // The flag alone picks the attachments that mirror; loose keeps its default and is the
    // control.
    rider->rotateWithAttacher = true;
    passenger->rotateWithAttacher = true;
    for (const auto& a : {rider, passenger, loose}) ball->attach(a);

    signal(11, "flip", 101, 1, 0);
    EXPECT_TRUE(rider->get_image()->reversed);
    EXPECT_TRUE(passenger->get_image()->reversed);
    EXPECT_FALSE(loose->get_image()->reversed) << "only attachments that turn with the carrier";
    EXPECT_TRUE(rider->xformDirty);

    testsupport::LogCapture log;
    // The carrier and its attachments treat an unknown input differently. The carrier toggles back
    // to unmirrored, while the two rotating attachments each log a line and stay mirrored; loose
    // is not asked, hence two lines and not three.
    signal(11, "flip", 101, 1, 9);
    EXPECT_EQ(log.count("invalid flip index"), 2u) << "once per rotating attachment";
    EXPECT_FALSE(imageOf(101)->reversed) << "the carrier itself toggles";
    EXPECT_TRUE(rider->get_image()->reversed) << "an attachment keeps its mirroring";
    // The attachments were created for this test alone, so the carrier lets go of them before it
    // ends.
    ball->detachAll();
}

} // namespace
} // namespace actiontest

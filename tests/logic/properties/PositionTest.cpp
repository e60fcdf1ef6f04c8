// The Position node on the fixture game's bodies: pixels and cells (negative coordinates included), the value
// sent on, resetVelocity on a falling body, the spatial hash right after moves, an unknown input that only
// refreshes the spatial hash, and a bodiless entity.

#include "ActionFixture.h"
#include "logic/properties/Units.h"
#include "render/IRenderSurface.h"
#include "render/SceneGraph.h"

#include <algorithm>

namespace actiontest {
namespace {

// Sends signals into Position nodes and checks where the body ends up, what the node sends on and
// where the spatial hash files the entity. Setup builds two nodes on class 11, one counting in
// pixels and one in cells, each with a recorder on its x and y outputs. Inputs 0 and 1 set x and
// y, while 2 and 3 add to them. Hash checks query straight after the signals, with no frame
// between, so the query must already see the move.
class PositionTest : public ActionGame {
protected:
    void SetUp() override
    {
        ActionGame::SetUp();
        build(11,
              Value::array({node("logic.properties.Position", "px", 4, 2, Value{{"pixelUnits", true}}),
                            node("logic.properties.Position", "cells", 4, 2, Value{{"pixelUnits", false}}),
                            recorder("px x"), recorder("px y"), recorder("cells x"), recorder("cells y")}),
              Value::array({link("px", 0, "px x"), link("px", 1, "px y"), link("cells", 0, "cells x"),
                            link("cells", 1, "cells y")}));
    }
    math::Vector2D bodyAt(int id) { return nape(id).get_fastPos(); }
    // The level's spatial hash lists the entity among the candidates of the cell holding (x, y).
    bool hashFinds(int id, double x, double y)
    {
        // The rectangle has no size, so the answer is whatever is filed in the one cell holding
        // the point. Being found means sharing that cell and not touching the point, so places
        // compared in these tests must lie far enough apart to fall in different cells.
        std::vector<core::IEntity*> out;
        current()->get_renderSurface()->get_sceneGraph().entitiesForRect({x, y, 0, 0}, out);
        return std::find(out.begin(), out.end(), entity(id).get()) != out.end();
    }
};

TEST_F(PositionTest, PixelsAndCellsPlaceTheBodyAndSendThePixelCoordinate)
{
    struct Row {
        const char* name;
        double startX, startY;
        const char* node;
        int input;
        int value;
        double x, y;
        const char* tag;
        // Values in cells are turned into a cell centre with a cell size of 32: cell 3 gives 3 *
        // 32 + 16 = 112. Relative moves first take the cell of the current pixel, truncated toward
        // zero. From -16 that is cell 0 and not -1, so adding 1 gives cell 1, centre 48. For the
        // same reason adding 0 moves a body from 90 to 80, the centre of cell 2, while in pixels
        // it stays at 90.
        int sent;
    } rows[] = {
        {"x in pixels", 80, 80, "px", 0, 200, 200, 80, "px x", 200},
        {"y in pixels, negative", 80, 80, "px", 1, -40, 80, -40, "px y", -40},
        {"+x in pixels", 80, 80, "px", 2, 15, 95, 80, "px x", 95},
        {"+y in pixels", 80, 80, "px", 3, -30, 80, 50, "px y", 50},
        {"+x 0 in pixels stays off-centre", 90, 80, "px", 2, 0, 90, 80, "px x", 90},
        {"x cell 3 is its centre", 80, 80, "cells", 0, 3, 112, 80, "cells x", 112},
        {"y cell 0", 80, 80, "cells", 1, 0, 80, 16, "cells y", 16},
        {"x cell -1", 80, 80, "cells", 0, -1, -16, 80, "cells x", -16},
        {"+x 1 from cell 2", 80, 80, "cells", 2, 1, 112, 80, "cells x", 112},
        {"+x 1 from -16 lands in cell 1", -16, 80, "cells", 2, 1, 48, 80, "cells x", 48},
        {"+x 0 re-centres in the cell", 90, 70, "cells", 2, 0, 80, 70, "cells x", 80},
        {"+y -1 from 70", 80, 70, "cells", 3, -1, 80, 48, "cells y", 48},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from its own place, so the rows don't depend on their order.
        nape(101).moveTo(r.startX, r.startY, true);
        received().clear();
        // The value comes before the input number in this call, the reverse of the order in the
        // row.
        signal(11, r.node, 101, r.value, r.input);
        EXPECT_DOUBLE_EQ(bodyAt(101).x, r.x);
        EXPECT_DOUBLE_EQ(bodyAt(101).y, r.y);
        // Comparing the whole list also proves that the other axis and the other node sent
        // nothing. What is sent is the resulting pixel coordinate, even for a value given in
        // cells: 3 goes in and 112 comes out.
        EXPECT_EQ(received(), (std::vector<Got>{{r.tag, r.sent, 101}}));
    }
}

TEST_F(PositionTest, OlderGamesTakeAbsolutePixelsAsBodyCoordinatesToo)
{
    // Version 1 makes the game count as a legacy one, where an origin shift exists. The absolute
    // inputs must not apply it: 200 in gives a body at 200.
    world->quarvelVersion = 1;
    ASSERT_TRUE(logic::properties::Units::legacyGame());
    nape(101).moveTo(80, 80, true);
    signal(11, "px", 101, 200, 0);
    signal(11, "px", 101, 40, 1);
    EXPECT_EQ(bodyAt(101).x, 200);
    EXPECT_EQ(bodyAt(101).y, 40);
    // "x out" fed back into "x" leaves the entity where it is.
    signal(11, "px", 101, valuesOf("px x").back(), 0);
    EXPECT_EQ(bodyAt(101).x, 200);
    EXPECT_EQ(valuesOf("px x"), (std::vector<int>{200, 200}));
}

TEST_F(PositionTest, ResetVelocityStopsAFallingBodyAndOtherwiseItFallsOn)
{
    build(12, Value::array({node("logic.properties.Position", "stop", 4, 2,
                                 Value{{"pixelUnits", true}, {"resetVelocity", true}}),
                            node("logic.properties.Position", "keep", 4, 2, Value{{"pixelUnits", true}})}));
    // Both nodes get the same fall and the same sideways move, so the only difference between the
    // passes is the resetVelocity key.
    for (bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "resetVelocity" : "keeps velocity");
        nape(103).moveTo(80, 208, true);
        frames(5);
        math::Vector2D v;
        nape(103).getLinearVelocity(v);
        // Without this the check for a speed of 0 below could pass on a body that had never begun
        // to fall.
        ASSERT_GT(v.y, 0) << "falling";
        signal(12, stop ? "stop" : "keep", 103, 120, 0);
        nape(103).getLinearVelocity(v);
        EXPECT_EQ(nape(103).get_fastPos().x, 120);
        if (stop)
            EXPECT_EQ(v.y, 0);
        else
            EXPECT_GT(v.y, 0);
    }
}

TEST_F(PositionTest, AQueryRightAfterMovesFindsTheEntityAtItsNewPlaceOnly)
{
    // Each step's signals come within one frame, and the query follows them before any frame step.
    struct Step {
        const char* name;
        // Signals of one step are sent in order: the last step goes from 80 to 600 and back to 80,
        // so a hash that kept the place of the first move would fail.
        std::vector<std::pair<int, int>> signals; // input, value
        double x, y; // the new place
        double oldX, oldY;
    } steps[] = {
        {"x", {{0, 600}}, 600, 80, 80, 80},
        {"+y", {{3, 300}}, 600, 380, 600, 80},
        {"back in two moves", {{0, 80}, {1, 80}}, 80, 80, 600, 380},
        {"away and back in one frame", {{2, 520}, {2, -520}}, 80, 80, 600, 80},
    };
    // The steps are cumulative: each starts where the one before it ended, so they can't be
    // reordered or run alone.
    nape(101).moveTo(80, 80, true);
    frames(1);
    ASSERT_TRUE(hashFinds(101, 80, 80));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        for (const auto& [input, value] : s.signals) signal(11, "px", 101, value, input);
        EXPECT_TRUE(hashFinds(101, s.x, s.y));
        EXPECT_FALSE(hashFinds(101, s.oldX, s.oldY));
    }
}

TEST_F(PositionTest, AnAttachmentGainedAfterTheFramesFirstMoveIsRefiledWithItsCarrier)
{
    frames(1);
    signal(11, "px", 101, 10, 2);
    // A set movedIn means the carrier is already marked as moved, which is the state this test
    // needs. If it were null, the later signal would be a first move and the case of an already
    // marked carrier would go untested.
    ASSERT_NE(entity(101)->movedIn, nullptr);
    // Attached while its carrier is marked, then away without telling the spatial hash: the carrier's next move
    // marks it too.
    entity(101)->attach(entity(102));
    const auto place = bodyAt(102);
    // The false argument moves the body without telling the hash, so the hash can learn of the new
    // place only through the carrier.
    nape(102).moveTo(600, 400, false);
    // Adding 0 leaves the carrier where it is but still counts as a move, which is enough to mark
    // the attachment as well.
    signal(11, "px", 101, 0, 2);
    EXPECT_TRUE(hashFinds(102, 600, 400));
    EXPECT_FALSE(hashFinds(102, place.x, place.y));
}

TEST_F(PositionTest, UnknownInputMovesNothingButRefreshesTheSpatialHash)
{
    auto ball = entity(101);
    const auto before = ball->buckets;
    const auto place = bodyAt(101);
    // Far away, without telling the spatial hash.
    nape(101).moveTo(600, 400, false);
    // Proves that the silent move left the old filing in place, so the change seen at the end
    // comes from the signal.
    ASSERT_EQ(ball->buckets, before);
    received().clear();
    // The node has inputs 0 to 3, so 5 matches none of them.
    signal(11, "px", 101, 7, 5);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(bodyAt(101).x, 600);
    EXPECT_TRUE(hashFinds(101, 600, 400)) << "the entity is filed under its new place";
    EXPECT_FALSE(hashFinds(101, place.x, place.y));
    EXPECT_NE(ball->buckets, before);
}

TEST_F(PositionTest, BodilessEntityLogsAndSendsNothing)
{
    build(15, Value::array({node("logic.properties.Position", "m", 4, 2), recorder("m x")}),
          Value::array({link("m", 0, "m x")}));
    ASSERT_EQ(entity(106)->physics, nullptr);
    testsupport::LogCapture log;
    for (int input = 0; input < 4; ++input) signal(15, "m", 106, 50, input);
    EXPECT_EQ(log.count("[ERROR] - cannot move entity with no physics"), 4u);
    EXPECT_TRUE(received().empty());
}

} // namespace
} // namespace actiontest

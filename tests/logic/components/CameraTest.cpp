/*
 * Drives the camera nodes through trigger, which follows an entity, and evaluate, which takes
 * explicit signals, then reads the outcome from the render surface and the probes. A followed view
 * is the entity's reference point minus half the view size, clamped to the rectangle, and the
 * surface's scroll is the negative of that position. The cameras share one surface and one static
 * shake offset, but each remembers the position it last wrote and stays silent when it would write
 * the same again. playCamera has to come before the other helpers, and place before follow.
 */
#include "logic/components/PlayFixture.h"
#include "logic/components/View.h"
#include "platform/display/TileContainer.h"
#include "render/IRenderSurface.h"
#include "render/TileRenderSurface.h"

// The camera on a 640 x 384 view of 32-pixel cells: following inside its rectangle, placing and shaking the
// view, and what the render surface does with it.

using namespace playtest;
using logic::components::View;

namespace {

constexpr int FOLLOWED = 1;
constexpr int SECOND = 2;
constexpr int SCENERY = 3;

class Camera : public PlayTest {
protected:
    // The followed class holds Camera "c" with `keys` (each output to Probe "o<n>"); the second class holds a
    // Camera "c" with the defaults of one view and following off.
    void playCamera(Value keys, Value followedRecord = Value::object())
    {
        Value nodes = Value::array({node("logic.components.View", "c", keys)});
        Value links = Value::array();
        for (int i = 0; i < 4; ++i) {
            nodes.push_back(node("test.Probe", "p" + std::to_string(i), {{"tag", "o" + std::to_string(i)}}));
            links.push_back(link("c", i, "p" + std::to_string(i), 0));
        }
        // Both classes' cameras write to the same surface, so this one must not follow its own
        // entity, or it would pull the view away from the one under test.
        Value second = graph(
            Value::array(
                {node("logic.components.View", "c",
                      {{"parallax", 100}, {"maxRight", 19}, {"bottom", 11}, {"scrollX", false}, {"scrollY", false}}),
                 node("test.Probe", "q", {{"tag", "second"}})}),
            Value::array({link("c", 0, "q", 0)}));
        // The second level puts the followed class far from the origin, so that a view centred on
        // it has to leave 0 on both axes.
        play({{FOLLOWED, "Followed", graph(nodes, links), followedRecord},
              {SECOND, "Second", second},
              {SCENERY, "Scenery", nullptr, {{"bg", true}}}},
             {{31, "Only", {{101, FOLLOWED, 1, 1}, {102, SECOND, 2, 2}, {103, SCENERY, 0, 0}}},
              {32, "Far", {{201, FOLLOWED, 31, 12}}}});
    }
    std::shared_ptr<View> camera(int classId = FOLLOWED) { return nodeOf<View>(classId, "c"); }
    // Asks for the level again on each call, so a test that changes level reads the surface of the
    // level it is in now.
    render::IRenderSurface& surface() { return *level()->get_renderSurface(); }
    // Puts the followed entity's reference point at (x, y).
    void place(int x, int y)
    {
        // The display position is the reference point less the image's centre: with a centre at
        // 16, x = 1000 needs a display position of 984.
        auto e = entity(101);
        e->setDisplayPos(x - int(e->get_image()->boundCenter.x), y - int(e->get_image()->boundCenter.y));
    }
    void follow() { camera()->trigger(entity(101), 0); }
};

Value rectangle(int maxRight, int bottom = 11)
{
    // Edges are cell indices and the last cell is included: maxRight 59 ends at (59 + 1) x 32 =
    // 1920 pixels, and bottom 11 at 384, exactly one view high.
    return {{"parallax", 100},      {"scrollX", true}, {"scrollY", true},  {"minLeft", 0},
            {"maxRight", maxRight}, {"top", 0},        {"bottom", bottom}, {"repeatBG", false}};
}

} // namespace

TEST_F(Camera, APaletteCameraFramesExactlyOneViewAndNeverMovesIt)
{
    playCamera(rectangle(19));
    seen().clear();
    // Created without a record, so the node shows its defaults.
    auto fresh = logic::NodeRegistry::instance().create("logic.components.View", *cls(FOLLOWED), nullptr);
    auto view = std::dynamic_pointer_cast<View>(fresh);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->maxRight, 19);
    EXPECT_EQ(view->bottom, 11);
    EXPECT_EQ(view->parallax, 100);
    EXPECT_TRUE(view->scrollX && view->scrollY && view->isTrigger);
    // Centring would ask for 600 - 320 = 280, but the rectangle is as wide as the view and the
    // right clamp gives 640 - 640 = 0.
    place(600, 300);
    for (int i = 0; i < 3; ++i) view->trigger(entity(101), 0);
    EXPECT_TRUE(seen().empty()) << "a new node last wrote 0, so the view at 0 fires nothing";
    EXPECT_EQ(surface().get_scroll().x, 0);

    // A view 650 wide: the right clamp puts the view left of minLeft.
    world->set_viewWidth(650);
    auto wide = std::dynamic_pointer_cast<View>(
        logic::NodeRegistry::instance().create("logic.components.View", *cls(FOLLOWED), nullptr));
    EXPECT_EQ(wide->maxRight, 19);
    // The rectangle still ends at 640, so the right clamp gives 640 - 650 = -10. It wins over
    // minLeft, and the scroll becomes +10.
    wide->trigger(entity(101), 0);
    EXPECT_EQ(surface().get_scroll().x, 10);
    EXPECT_EQ(wide->prevX, -10);
    // These two nodes came straight from the registry and not from the played graph, so the test
    // ends them itself.
    fresh->cleanup();
    wide->cleanup();
}

TEST_F(Camera, FollowingStaysInsideTheRectangle)
{
    playCamera(rectangle(59));
    struct Case {
        int x;
        int viewX;
    };
    // 1000 - 320 = 680 lies inside; 100 - 320 is negative and stops at 0; 1900 - 320 = 1580 stops
    // at 1920 - 640 = 1280.
    const Case cases[] = {{1000, 680}, {100, 0}, {1900, 1280}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        seen().clear();
        place(c.x, 100);
        follow();
        EXPECT_EQ(surface().get_scroll().x, -c.viewX);
        EXPECT_EQ(surface().get_bgScroll().x, -c.viewX);
        EXPECT_EQ(values("o0"), std::vector<int>{c.viewX});
    }
    seen().clear();
    follow();
    EXPECT_TRUE(seen().empty()) << "a still view writes and fires nothing";
}

TEST_F(Camera, MoveShakesEveryCameraAndSetLastsUntilTheNextFollow)
{
    playCamera(rectangle(59));
    place(1000, 100);
    follow();
    testsupport::LogCapture log;
    seen().clear();
    // Input 2 stores 15 as the shared offset and also writes it as the view position, without
    // adding the current 680.
    camera()->evaluate(entity(101), 15, 2);
    EXPECT_TRUE(log.hasMessage("SHAKE!"));
    EXPECT_TRUE(log.hasMessage("..."));
    EXPECT_EQ(values("o2"), std::vector<int>{15});
    EXPECT_EQ(surface().get_scroll().x, -15) << "the view jumps to the offset itself";
    // The stored offset is added to the centred position: 1000 - 320 + 15 = 695.
    follow();
    EXPECT_EQ(surface().get_scroll().x, -695) << "back on the entity, 15 further right";
    // An explicit position works although this camera has scrollX off, and the offset set through
    // the other class is added: 300 + 15 = 315.
    camera(SECOND)->evaluate(entity(102), 300, 0);
    EXPECT_EQ(surface().get_scroll().x, -315) << "another class's camera applies the same offset";
    EXPECT_EQ(values("second"), std::vector<int>{315});

    // The offset is static and belongs to no single node, so the reset has to clear it. The 300
    // sent next then arrives as 300 and not 315.
    logic::Node::resetAll(false);
    EXPECT_EQ(View::shakeX, 0);
    EXPECT_EQ(surface().get_scroll().x, 0);
    seen().clear();
    camera()->evaluate(entity(101), 300, 0);
    EXPECT_EQ(values("o0"), std::vector<int>{300});
    EXPECT_EQ(surface().get_scroll().x, -300);
    camera()->evaluate(entity(101), 300, 0);
    EXPECT_EQ(values("o0"), std::vector<int>{300}) << "the value last written fires nothing";
    follow();
    EXPECT_EQ(surface().get_scroll().x, -680) << "the follow takes the view back";
}

TEST_F(Camera, TheFirstFollowAfterALevelLoadWritesBothAxes)
{
    // Bottom 23 makes the rectangle 768 pixels high, so y may go up to 768 - 384 = 384 and the
    // expected 208 is not clamped. With bottom 11 it would stay at 0.
    playCamera(rectangle(59, 23));
    frames(2);
    seen().clear();
    world->set_level(world->levels[1]);
    ASSERT_TRUE(waitLoaded());
    // No explicit follow is needed here: the frame itself triggers the camera.
    frames(1);
    // The entity's reference point is (31 x 32 + 16, 12 x 32 + 16) = (1008, 400).
    EXPECT_EQ(values("o0"), std::vector<int>{1008 - 320}) << "the load's reset makes the next follow write";
    EXPECT_EQ(values("o1"), std::vector<int>{400 - 192});
    EXPECT_EQ(surface().get_scroll().y, -(400 - 192));
    seen().clear();
    frames(2);
    EXPECT_TRUE(seen().empty());
}

TEST_F(Camera, AnotherPlayersPawnNeverMovesTheView)
{
    playCamera(rectangle(59), {{"replication_policy", 2}});
    auto pawn = entity(101);
    place(1000, 100);
    // With isMine false, both the follow and the explicit position are ignored. The later follow
    // lands on 1000 - 320 = 680, so the ignored 300 has left nothing behind.
    pawn->isMine = false;
    seen().clear();
    follow();
    camera()->evaluate(pawn, 300, 0);
    EXPECT_TRUE(seen().empty());
    EXPECT_EQ(surface().get_scroll().x, 0);
    pawn->isMine = true;
    follow();
    EXPECT_EQ(surface().get_scroll().x, -680);
}

TEST_F(Camera, BackgroundLayersFollowByTheParallax)
{
    Value keys = rectangle(59);
    keys["parallax"] = 50;
    playCamera(keys);
    place(1000, 100);
    follow();
    EXPECT_EQ(surface().get_parallax(), 50);
    // The layers are read only after a frame has run, unlike the scroll values, which the other
    // tests read at once.
    frames(1);
    auto tiles = std::dynamic_pointer_cast<render::TileRenderSurface>(level()->renderSurface);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->fgLayer->x(), -680);
    const platform::display::TileContainer* background = nullptr;
    // Children that are not containers, or are empty, are passed over; if several hold tiles, the
    // last one is taken.
    for (const auto& child : tiles->bgLayer->tiles())
        if (auto* container = child->asContainer(); container && container->numTiles() > 0) background = container;
    ASSERT_NE(background, nullptr);
    // The layer moves by parallax percent of the view: 680 x 50 / 100 = 340.
    EXPECT_EQ(background->x(), -340) << "half the view's movement";
}

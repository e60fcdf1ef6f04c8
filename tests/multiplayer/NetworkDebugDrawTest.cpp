/*
 * Exercises the per-peer activity strips of the debug overlay by calling its peer and traffic
 * methods directly and reading back positions and pixels. The overlay is a shared instance, so
 * peers and the enabled flag would carry over between tests if the fixture did not clear them.
 * Strips are looked up by peer id, hence every test joins its peers first, and scrolling advances
 * only when a test calls think().
 */
#include "util/NetworkDebugDraw.h"

#include "app/Main.h"
#include "components/Label.h"
#include "platform/app/Application.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using util::NetworkDebugDraw;

namespace {

class NetworkDebugDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = platform::app::Application::createHeadless(64, 64);
        app::Main::overlay = std::make_shared<platform::display::Sprite>();
        overlay = NetworkDebugDraw::get_instance().get();
        overlay->set_enabled(false);
    }
    void TearDown() override
    {
        // Every name the tests join is removed here, whether or not this test used it, while the
        // application and the parent sprite still exist.
        for (const char* peer : {"u1", "u2", "u3"}) overlay->peerLeft(peer);
        overlay->set_enabled(false);
        app::Main::overlay.reset();
        app.reset();
    }

    uint32_t pixel(const std::string& peer, int x, int y) const
    {
        return overlay->graphs.at(peer)->bitmapData()->getPixel(x, y);
    }
    // The x of the red column in the middle row of a strip, or -1.
    int redColumn(const std::string& peer) const
    {
        // Row 5 is in the upper half, which event marks reach and state marks (rows 15 to 29) do
        // not, so a grey mark cannot hide a red one.
        for (int x = 0; x < NetworkDebugDraw::GRAPH_W; ++x)
            if (pixel(peer, x, 5) == 0xFF0000) return x;
        return -1;
    }

    std::unique_ptr<platform::app::Application> app;
    NetworkDebugDraw* overlay = nullptr;
};

TEST_F(NetworkDebugDrawTest, StripsStackFromTheTopInPeerOrder)
{
    // Joined out of order, so that 20, 55, 90 (35 apart) can only come from sorting by id.
    for (const char* peer : {"u3", "u1", "u2"}) overlay->peerJoined(peer);
    std::vector<double> ys;
    for (const char* peer : {"u1", "u2", "u3"}) ys.push_back(overlay->graphs.at(peer)->y());
    EXPECT_EQ(ys, (std::vector<double>{20, 55, 90}));
    EXPECT_EQ(overlay->labels.at("u3")->y(), 90);
    // With the middle peer gone, u3 moves up from 90 to 55; two strips and two labels remain, four
    // children.
    overlay->peerLeft("u2");
    EXPECT_EQ(overlay->graphs.at("u1")->y(), 20);
    EXPECT_EQ(overlay->graphs.at("u3")->y(), 55);
    EXPECT_EQ(overlay->labels.count("u2"), 0u);
    EXPECT_EQ(overlay->numChildren(), 4);
}

TEST_F(NetworkDebugDrawTest, MarksScrollLeftOnePixelPerThinkAndTheLastColumnStaysBlack)
{
    overlay->peerJoined("u1");
    overlay->set_enabled(true);
    overlay->eventIn("u1");
    EXPECT_EQ(redColumn("u1"), 138);
    EXPECT_EQ(pixel("u1", 138, 0), 0xFF0000u);
    EXPECT_EQ(pixel("u1", 138, 29), 0xFF0000u);
    EXPECT_EQ(pixel("u1", 139, 5), 0u);
    for (int i = 1; i <= 3; ++i) {
        // Three steps take the mark from 138 to 135, leaving column 138 free for the state mark
        // below.
        overlay->think();
        EXPECT_EQ(redColumn("u1"), 138 - i);
    }
    overlay->stateIn("u1");
    EXPECT_EQ(pixel("u1", 138, 14), 0u);
    EXPECT_EQ(pixel("u1", 138, 15), 0x666666u);
    EXPECT_EQ(pixel("u1", 138, 29), 0x666666u);
    EXPECT_EQ(pixel("u1", 139, 20), 0u);
    // A peer without a strip is not drawn, and nothing fails.
    overlay->eventIn("u9");
    overlay->stateIn("u9");
}

TEST_F(NetworkDebugDrawTest, NothingIsDrawnWhileOffAndSwitchingOnTwiceShowsItOnce)
{
    overlay->peerJoined("u1");
    overlay->eventIn("u1");
    overlay->stateIn("u1");
    overlay->eventHandled("u1");
    overlay->think();
    // Row 0 would show an event mark and row 20 a state mark, so both kinds are covered.
    for (int x = 0; x < NetworkDebugDraw::GRAPH_W; ++x)
        for (int y : {0, 20}) ASSERT_EQ(pixel("u1", x, y), 0u) << x << "," << y;

    overlay->set_enabled(true);
    overlay->set_enabled(true);
    int shown = 0;
    for (int i = 0; i < app::Main::overlay->numChildren(); ++i)
        shown += app::Main::overlay->getChildAt(i).get() == overlay;
    EXPECT_EQ(shown, 1);
    overlay->set_enabled(false);
    EXPECT_EQ(app::Main::overlay->numChildren(), 0);
}

} // namespace

// The game browser's strip under pointer scripts: clicks that load, drags that do not, the glide and its
// ends, still frames before a release, few games; the fade of a chosen game; and nothing left on the stage
// after cleanup.
#include "ui/playgames/PlayGamesScreen.h"

#include "platform/events/MouseEvent.h"
#include "ui/playgames/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using servicetest::Json;
using ui::playgames::LoadGameEvent;
using ui::playgames::PlayGamesScreen;

namespace {

class PlayGamesScreenTest : public screentest::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Counting the stage's own frame events lets frame() advance by exactly one. The
        // connection is kept so that the cleanup test can drop it before it looks for leftover
        // listeners.
        frames = stage->addEventListener(platform::events::Event::ENTER_FRAME,
                                         [this](platform::events::Event&) { ++frameCount; });
    }
    std::vector<int> addGames(int n)
    {
        auto author = service->addUser("maker", "maker@example.org", "pw");
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            Json g = Json::object();
            g["name"] = "G" + std::to_string(i);
            g["user_id"] = author.id;
            ids.push_back(service->addGame(g));
        }
        return ids;
    }
    std::shared_ptr<PlayGamesScreen> open(bool mine = false)
    {
        auto screen = PlayGamesScreen::create(mine);
        // Goes on the stage before setup, which registers listeners there for the pointer.
        root->addChild(screen);
        screen->setup();
        // Game ids are collected from the screen itself, so loaded shows only the clicks that the
        // screen let through.
        screen->addEventListener(LoadGameEvent::LOAD_GAME, [this](platform::events::Event& e) {
            loaded.push_back(static_cast<LoadGameEvent&>(e).gameId);
        });
        // The lists have to arrive first. Without games the strip would have no length to scroll
        // and nothing to click.
        settle();
        return screen;
    }
    // Runs exactly one stage frame.
    void frame()
    {
        // Time advances one millisecond at a time until the counter moves. A larger step could run
        // several frames at once, and the scripts depend on exact frame counts.
        const int before = frameCount;
        while (frameCount == before) app->step(1);
    }

    platform::events::Connection frames;
    int frameCount = 0;
    std::vector<int> loaded;
};

// One step of a pointer script. x is used by Press, Move and Release, all at y 300, while n is
// used only by Frames, so a bare {Op::Frames} runs a single frame.
struct Op {
    enum Kind { Press, Move, Release, Frames } kind;
    int x = 0;
    int n = 1;
};

} // namespace

TEST_F(PlayGamesScreenTest, PointerScripts)
{
    struct Case {
        const char* what;
        int games;
        int width;
        std::vector<Op> script;
        std::optional<int> loads; // index of the game loaded by the script, none when nothing loads
        bool glides; // the strip moves by itself after the release
        std::optional<double> xAfter; // strip x once the script and the following frames have run
    };
    // With 27 games the strip is 27 * 512 + 128 = 13952 wide and can scroll; one or three games
    // give 640 and 1664, less than their windows, so it stays at -60 and the press still counts as
    // a click. In the wide window, x 700 is 700 + 60 - 128 = 632 into the games, slot 1. In the
    // case with seven still frames the strip follows the pointer by -100 to -160 and stays there.
    const Case cases[] = {
        {"a still click on the first game",
         27,
         960,
         {{Op::Press, 200}, {Op::Frames, 0, 2}, {Op::Release, 200}},
         0,
         false,
         -60.0},
        {"a drag that moves and ends over a game",
         27,
         960,
         {{Op::Press, 700},
          {Op::Move, 650},
          {Op::Frames},
          {Op::Move, 600},
          {Op::Frames},
          {Op::Move, 550},
          {Op::Frames},
          {Op::Release, 550}},
         std::nullopt,
         true,
         std::nullopt},
        {"a drag past the start",
         27,
         960,
         {{Op::Press, 200}, {Op::Move, 300}, {Op::Frames}, {Op::Move, 400}, {Op::Frames}, {Op::Release, 400}},
         std::nullopt,
         false,
         -60.0},
        {"seven still frames before the release",
         27,
         960,
         {{Op::Press, 700}, {Op::Move, 600}, {Op::Frames}, {Op::Frames, 0, 7}, {Op::Release, 600}},
         std::nullopt,
         false,
         -160.0},
        {"three still frames still glide",
         27,
         960,
         {{Op::Press, 700}, {Op::Move, 600}, {Op::Frames}, {Op::Frames, 0, 3}, {Op::Release, 600}},
         std::nullopt,
         true,
         std::nullopt},
        {"a single game",
         1,
         960,
         {{Op::Press, 200}, {Op::Move, 300}, {Op::Frames}, {Op::Move, 250}, {Op::Frames}, {Op::Release, 200}},
         0,
         false,
         -60.0},
        {"few games in a wide window",
         3,
         1920,
         {{Op::Press, 700}, {Op::Move, 400}, {Op::Frames}, {Op::Move, 600}, {Op::Frames}, {Op::Release, 700}},
         1,
         false,
         -60.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.reset();
        service = std::make_unique<servicetest::ServiceStandIn>(screentest::screenFixtures());
        app::Config::reset();
        package.file(app::Config::FILE, servicetest::configText(service->baseURL()));
        app::Config::create()->load();
        // Set before the screen opens, as the window width decides how far the strip can scroll.
        app::Builder::WIDTH = c.width;
        auto ids = addGames(c.games);
        loaded.clear();
        testsupport::LogCapture log;
        auto screen = open();
        ASSERT_EQ(screen->totalCount(), c.games);
        EXPECT_EQ(screen->x(), -60);
        for (const auto& op : c.script) {
            if (op.kind == Op::Press) press(op.x, 300);
            if (op.kind == Op::Move) move(op.x, 300);
            if (op.kind == Op::Release) release(op.x, 300);
            if (op.kind == Op::Frames)
                for (int i = 0; i < op.n; ++i) frame();
        }
        const double atRelease = screen->x();
        // One frame passes before measuring. Comparing the next two positions then shows movement
        // that goes on by itself, not a last step caused by the release.
        frame();
        const double firstAfter = screen->x();
        frame();
        const bool moved = screen->x() != firstAfter;
        EXPECT_EQ(moved, c.glides) << "x at release " << atRelease << ", then " << firstAfter << ", " << screen->x();
        if (c.glides) {
            // The glide slows by the friction each frame and comes to rest inside the limits.
            double previous = screen->x();
            double step = previous - firstAfter;
            // The limit of 400 frames turns a glide that never ends into a failed check instead of
            // a hanging test.
            for (int i = 0; i < 400 && screen->velocity != 0; ++i) {
                frame();
                const double now = screen->x();
                // No step may be longer than the one before it. The small tolerance absorbs
                // rounding.
                EXPECT_LE(std::fabs(now - previous), std::fabs(step) + 1e-9);
                step = now - previous;
                previous = now;
            }
            EXPECT_EQ(screen->velocity, 0);
            EXPECT_TRUE(screen->loadable) << "loadable again at rest";
            EXPECT_LE(screen->x(), -60);
            // At this limit the strip's right end meets the window's right edge: 960 - 13952 =
            // -12992. The limit on the other side is the starting place, -60.
            EXPECT_GE(screen->x(), app::Builder::WIDTH - screen->get_loadedWidth());
        }
        if (c.xAfter) {
            EXPECT_EQ(screen->x(), *c.xAfter);
        }
        if (c.loads) {
            ASSERT_EQ(loaded.size(), 1u);
            EXPECT_EQ(loaded[0], ids[size_t(*c.loads)]);
            EXPECT_TRUE(log.hasMessage("load game (screen):true"));
            // Near the end of the fade the screen is almost invisible but not yet at 0. The second
            // step brings the total to 850 ms, when the fade is complete.
            app->step(400);
            EXPECT_GT(screen->alpha(), 0.0);
            EXPECT_LT(screen->alpha(), 0.2) << "fading out";
            app->step(450);
            EXPECT_EQ(screen->alpha(), 0.0);
        } else {
            EXPECT_TRUE(loaded.empty());
        }
        // Removes the stage listeners before the screen leaves the stage. Otherwise the next
        // case's pointer script would drive this strip as well.
        screen->cleanup();
        root->removeChild(screen);
        settle();
    }
    // The width is shared by the whole process and has to return to the fixture's value for later
    // tests.
    app::Builder::WIDTH = W;
}

TEST_F(PlayGamesScreenTest, ClickAfterADragLoadsOnceTheStripRests)
{
    auto ids = addGames(27);
    auto screen = open();
    EXPECT_EQ(screen->get_loadedWidth(), 27 * 512 + 128);
    press(700, 300);
    move(600, 300);
    frame();
    move(500, 300);
    frame();
    testsupport::LogCapture log;
    release(500, 300);
    // The release ends over a game and so counts as a click on it. The screen logs it but refuses
    // to load, because the strip has just been dragged.
    EXPECT_TRUE(log.hasMessage("load game (screen):false"));
    EXPECT_TRUE(loaded.empty());
    // Clicks while it glides are refused too.
    frame();
    click(500, 300);
    EXPECT_TRUE(loaded.empty());
    for (int i = 0; i < 400 && screen->velocity != 0; ++i) frame();
    ASSERT_EQ(screen->velocity, 0);
    // The resting place depends on how the glide slowed down, so it is read here and not written
    // as a fixed number.
    const double restX = screen->x();
    click(500, 300);
    ASSERT_EQ(loaded.size(), 1u);
    // The game under the pointer: page 0, slot (500 - x - 128) / 512.
    const int slot = int((500 - restX - 128) / 512);
    // If the strip rested at -400, the pointer would be 500 + 400 - 128 = 772 into the games, and
    // 772 / 512 gives slot 1.
    EXPECT_EQ(loaded[0], ids[size_t(slot)]);
}

TEST_F(PlayGamesScreenTest, GlideStopsAtTheFarEnd)
{
    addGames(27);
    auto screen = open();
    // The glide is set up by hand just short of the end. The next step would lead to -13100,
    // beyond the limit of -12992, so a single frame must stop it exactly at the limit.
    screen->setX(-12900);
    screen->velocity = -200;
    // Set to false as during a real glide, so the final check shows that reaching the end is what
    // allows loading again.
    screen->loadable = false;
    frame();
    EXPECT_EQ(screen->x(), 960 - 13952);
    EXPECT_EQ(screen->velocity, 0);
    EXPECT_TRUE(screen->loadable);
}

TEST_F(PlayGamesScreenTest, CleanupLeavesNothingOnTheStage)
{
    addGames(27);
    auto screen = open(true);
    // This listener and the fixture's draw pass would keep the stage busy and spoil the checks
    // below. From here on frame() must not be called: its counter no longer moves and it would
    // loop forever.
    frames.disconnect();
    drawPass.disconnect();
    // Shows that the listener was there before cleanup, so its absence afterwards means something.
    EXPECT_TRUE(stage->hasEventListener(platform::events::MouseEvent::MOUSE_DOWN));
    screen->cleanup();
    EXPECT_FALSE(stage->hasEventListener(platform::events::MouseEvent::MOUSE_DOWN));
    EXPECT_FALSE(stage->hasEventListener(platform::events::MouseEvent::MOUSE_UP));
    EXPECT_FALSE(stage->hasEventListener(platform::events::Event::ENTER_FRAME));
    // The pages outlive cleanup in the screen's list, so their link back to the screen has to be
    // cut one by one.
    for (const auto& page : screen->pages) EXPECT_FALSE(page->hasEventListener(LoadGameEvent::LOAD_GAME));
    const double x = screen->x();
    press(700, 300);
    move(400, 300);
    // Time is stepped directly, giving a strip that still reacted the chance to move between the
    // drag and the release.
    app->step(100);
    release(400, 300);
    EXPECT_EQ(screen->x(), x) << "the strip no longer follows the pointer";
    EXPECT_EQ(screen->parent(), root.get()) << "the controller removes it, not cleanup";
}

TEST_F(PlayGamesScreenTest, StripLayout)
{
    addGames(4);
    auto screen = open();
    // Three pages are made however few games there are. The four games all fit on the first page,
    // and the others stay empty but keep their full width.
    ASSERT_EQ(screen->pages.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->pages[size_t(i)]->x(), i * 4608);
    // The pad follows the third page at 13824. Adding its 128 gives the 13952 used as the strip's
    // full width elsewhere in these tests.
    EXPECT_EQ(screen->finalPad->x(), 3 * 4608);
    EXPECT_EQ(screen->finalPad->height(), 640);
    EXPECT_EQ(screen->finalPad->alpha(), 0.45);
    EXPECT_EQ(screen->pages[0]->get_count(), 4);
    EXPECT_EQ(screen->pages[1]->get_count(), 0);
}

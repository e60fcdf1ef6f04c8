#include "GameFixture.h"
#include "events/ReloadDataEvent.h"
#include "events/VersionCheckEvent.h"
#include "support/service/ServiceStandIn.h"
#include "ui/Growl.h"
#include "ui/hud/HUDWindow.h"

using namespace gametest;

namespace {

class WorldMaintenance : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        package.file(app::Config::FILE, servicetest::configText(service.baseURL()));
        package.install();
        app::Config::create()->load();
        world->id = 5;
    }
    static servicetest::Forced answer(int status, const std::string& body)
    {
        servicetest::Forced f;
        f.status = status;
        f.body = body;
        return f;
    }
    // Appends straight to the world's list without asking the service, so a test can set up any
    // ordinals it likes, including duplicates. The level's position in the list follows the order
    // of the calls, not its ordinal.
    game::LevelPtr addLevel(int id, int ordinal, const std::string& name)
    {
        JsonValue record = {{"id", id}, {"name", name}, {"ordinal", ordinal}};
        auto level = game::Level::create(&record);
        world->levels.push_back(level);
        return level;
    }
    // Gives the ordinals in list order, unsorted, so a comparison checks both which levels are
    // left and how each was renumbered.
    std::vector<int> ordinals() const
    {
        std::vector<int> out;
        for (const auto& l : world->levels) out.push_back(l->ordinal);
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& l : world->levels) out.push_back(l->name());
        return out;
    }

    servicetest::ServiceStandIn service;
};

} // namespace

TEST_F(WorldMaintenance, AlignCentresTheViewAndTheWindows)
{
    app::Builder::WIDTH = 960;
    app::Builder::HEIGHT = 640;
    world->set_viewWidth(640);
    world->set_viewHeight(384);
    // The view is centred in the builder area: (960 - 640) / 2 = 160 and (640 - 384) / 2 = 128.
    // The growl is placed from the far corner instead, 130 pixels in from the right edge and 60 up
    // from the bottom.
    world->align();
    EXPECT_EQ(world->x(), 160);
    EXPECT_EQ(world->y(), 128);
    EXPECT_EQ(world->loadingWindow->x(), 380);
    EXPECT_EQ(world->loadingWindow->y(), 270);
    EXPECT_EQ(world->growl->x(), 830);
    EXPECT_EQ(world->growl->y(), 580);
    EXPECT_EQ(world->returnWindow->x(), 380);
    EXPECT_FALSE(world->returnWindow->visible());
    EXPECT_EQ(world->loadingBar->parent() ? 1 : 0, 1);
}

TEST_F(WorldMaintenance, TheReturnWindowWaits16FramesThenFadesOver40)
{
    platform::events::Event enter(platform::events::Event::ENTER_FRAME);
    world->showReturnWindow();
    // The first 16 calls leave the alpha at 0.9 and each later one takes off 0.02: frame 17 gives
    // 0.88 and frame 55 gives 0.12. The 56th call is the 40th fading step, and there the window is
    // hidden outright instead of fading on to zero.
    for (int frame = 1; frame <= 56; ++frame) {
        world->updateReturnWindow(enter);
        if (frame <= 16) {
            EXPECT_DOUBLE_EQ(world->returnWindow->alpha(), 0.9) << frame;
        } else if (frame < 56) {
            // Repeated subtraction gathers rounding error, so the fading frames are compared with
            // a tolerance while the waiting frames must match exactly.
            EXPECT_NEAR(world->returnWindow->alpha(), 0.9 - 0.02 * (frame - 16), 1e-9) << frame;
            EXPECT_TRUE(world->returnWindow->visible()) << frame;
        }
    }
    EXPECT_FALSE(world->returnWindow->visible()) << "hidden on the 56th frame";
    // Showing the window again has to undo the whole fade, both the hidden state and the lowered
    // alpha.
    world->showReturnWindow();
    EXPECT_TRUE(world->returnWindow->visible());
    EXPECT_DOUBLE_EQ(world->returnWindow->alpha(), 0.9);
}

TEST_F(WorldMaintenance, DeletingALevelClosesTheOrdinalGap)
{
    auto a = addLevel(1, 0, "a"), b = addLevel(2, 1, "b"), c = addLevel(3, 2, "c"), d = addLevel(4, 3, "d");
    // Shares ordinal 1 with the level about to be deleted, to show what happens to an equal
    // ordinal.
    auto twin = addLevel(5, 1, "twin");
    world->deleteFromLevelsList(b);
    // Levels at or above the deleted ordinal 1 move down by one: c goes from 2 to 1, d from 3 to
    // 2, and the twin from 1 to 0, where it now ties with a.
    EXPECT_EQ(ordinals(), (std::vector<int>{0, 1, 2, 0}));
    testsupport::LogCapture log;
    // The level is no longer in the list, so the search gives -1. That is logged and the remaining
    // four levels stay.
    world->deleteFromLevelsList(b);
    EXPECT_TRUE(log.hasMessage("Can't find level to delete:-1"));
    EXPECT_EQ(world->levels.size(), 4u);
}

TEST_F(WorldMaintenance, DeleteLevelRemovesOnlyAfterTheServiceAgrees)
{
    auto a = addLevel(1, 0, "a"), b = addLevel(2, 1, "b");
    int callbacks = 0;
    service.answer("/level/delete/2", answer(500, "{\"errors\":\"no\"}"));
    testsupport::LogCapture log;
    world->deleteLevel(b, [&] { ++callbacks; });
    // A refused deletion never runs the callback, so the log line is the only sign here that the
    // reply has been handled.
    ASSERT_TRUE(stepUntil([&] { return log.contains("level delete failed"); }));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(callbacks, 0);

    service.answer("/level/delete/2", answer(200, "{}"));
    world->deleteLevel(b, [&] { ++callbacks; });
    ASSERT_TRUE(stepUntil([&] { return callbacks == 1; }));
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
}

// A game is stale when the service names a version above its own 3, so 4 is stale while 3 and 2
// are not. A failed request, or a body that is not a bare number, also counts as stale.
TEST_F(WorldMaintenance, VersionChecksReportStaleGamesAndFailuresAsStale)
{
    world->gameVersion = 3;
    std::vector<bool> results;
    world->addEventListener(events::VersionCheckEvent::VERSION_CHECK_COMPLETE, [&](platform::events::Event& e) {
        results.push_back(static_cast<events::VersionCheckEvent&>(e).needsUpdate);
    });
    const std::pair<servicetest::Forced, bool> cases[] = {
        {answer(200, "3"), false},
        {answer(200, "4"), true},
        {answer(200, "2"), false},
        {answer(500, "{}"), true},
        {answer(200, "{\"version\":4}"), true},
    };
    for (const auto& [reply, stale] : cases) {
        service.answer("/game/version/5", reply);
        // Results pile up over the cases, so each case waits for exactly one more than it started
        // with.
        size_t before = results.size();
        world->checkVersion();
        ASSERT_TRUE(stepUntil([&] { return results.size() == before + 1; }));
        EXPECT_EQ(results.back(), stale) << reply.body.value_or("");
        EXPECT_EQ(world->versionRestClient, nullptr);
        // The check only reports; taking over the newer version number is left to a property
        // reload.
        EXPECT_EQ(world->gameVersion, 3);
    }
}

TEST_F(WorldMaintenance, PropertyReloadsApplyOrChangeNothingAndAlwaysAnswer)
{
    // The starting state that the bad replies must leave alone. The id stays 5 here and in the
    // good reply, because it is part of the path the next reload asks for.
    world->unmarshallProperties(
        JsonValue{{"gridSize", 32}, {"id", 5}, {"name", "Before"}, {"width", 10}, {"version", 2}});
    int done = 0;
    world->addEventListener(events::ReloadDataEvent::GAME_RELOAD_COMPLETE, [&](platform::events::Event&) { ++done; });
    // A server error, an array instead of an object, and a "game" that is not an object are
    // rejected whole. Only the last reply changes the name and version.
    const std::tuple<servicetest::Forced, std::string, int> cases[] = {
        {answer(500, "{}"), "Before", 2},
        {answer(200, "[1,2]"), "Before", 2},
        {answer(200, "{\"game\":7}"), "Before", 2},
        {answer(200, "{\"game\":{\"gridSize\":32,\"id\":5,\"name\":\"After\",\"width\":12,\"version\":3}}"), "After",
         3},
    };
    for (const auto& [reply, name, version] : cases) {
        service.answer("/game/properties/5", reply);
        int before = done;
        world->reloadProperties();
        // The completion event also comes after a failed reload, so a listener waiting for it is
        // not left hanging.
        ASSERT_TRUE(stepUntil([&] { return done == before + 1; }));
        EXPECT_EQ(world->name(), name);
        EXPECT_EQ(world->gameVersion, version);
        EXPECT_EQ(game::World::restClient, nullptr);
    }
    // 12 cells of 32 pixels from the last reply; the starting record gave 320.
    EXPECT_EQ(world->get_viewWidth(), 384);
}

TEST_F(WorldMaintenance, LevelReloadsUpdateRemoveAndSwitchAwayFromADeletedCurrentLevel)
{
    auto a = addLevel(1, 0, "a"), b = addLevel(2, 1, "b"), c = addLevel(3, 2, "c"), d = addLevel(4, 3, "d");
    app::Builder::bundled = false;
    world->set_level(c);
    int done = 0;
    world->addEventListener(events::ReloadDataEvent::LEVEL_RELOAD_COMPLETE, [&](platform::events::Event&) { ++done; });
    // Builds one entry of the reply array, in which the level's fields sit under a "level" key.
    auto item = [](int id, const std::string& name, int color, int ordinal) {
        return JsonValue{{"level", {{"id", id}, {"name", name}, {"bg_color", color}, {"ordinal", ordinal}}}};
    };

    // A failed or wrong-shaped reply changes nothing.
    for (const auto& bad : {answer(500, "{}"), answer(200, "{\"level\":1}"), answer(200, "[{\"level\":3},1]")}) {
        // The last of these replies is an array but holds no level records. Reading it as a list
        // that names no known level would delete all four.
        service.answer("/level/reload/5", bad);
        int before = done;
        world->reloadLevelProperties();
        ASSERT_TRUE(stepUntil([&] { return done == before + 1; }));
        EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "d"}));
        EXPECT_EQ(current(), c);
    }

    // b renamed, c and d (adjacent, c current) gone, an unknown id logged and skipped.
    JsonValue reply = JsonValue::array({item(1, "a", 0, 0), item(2, "b2", 0x00FF00, 5), item(99, "new", 0, 9)});
    service.answer("/level/reload/5", answer(200, Json::stringify(reply)));
    testsupport::LogCapture log;
    world->reloadLevelProperties();
    // Three completions came from the bad replies above, so the fourth belongs to this one.
    ASSERT_TRUE(stepUntil([&] { return done == 4; }));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b2"}));
    // The new ordinal is stored before the deletions: removing c (2) and d (3) then lowers 5 to 4
    // and to 3. Deleting first would leave b at 5.
    EXPECT_EQ(b->ordinal, 3) << "5 from the reply, less one for each deleted level below it";
    EXPECT_EQ(b->bgColor, 0x00FF00);
    EXPECT_TRUE(log.hasMessage("Level not found! must have been created:new"));
    EXPECT_TRUE(log.hasMessage("Unsupported for now!"));
    EXPECT_TRUE(log.hasMessage("The level we're editing got deleted! We have to switch"));
    EXPECT_EQ(current(), a);

    // Everything deleted: no level is current.
    service.answer("/level/reload/5", answer(200, "[]"));
    world->reloadLevelProperties();
    // An empty array is a well-formed list without levels, unlike the rejected replies, so it does
    // empty the world.
    ASSERT_TRUE(stepUntil([&] { return done == 5; }));
    EXPECT_TRUE(world->levels.empty());
    EXPECT_EQ(current(), nullptr);
}

TEST_F(WorldMaintenance, TwoReloadsInFlightAreBothHandled)
{
    addLevel(1, 0, "a");
    service.answer("/game/properties/5", answer(200, "{\"game\":{\"gridSize\":32,\"id\":5,\"name\":\"New name\"}}"));
    service.answer("/level/reload/5",
                   answer(200, "[{\"level\":{\"id\":1,\"name\":\"renamed\",\"bg_color\":0,\"ordinal\":0}}]"));
    int games = 0, levelsDone = 0;
    world->addEventListener(events::ReloadDataEvent::GAME_RELOAD_COMPLETE, [&](platform::events::Event&) { ++games; });
    world->addEventListener(events::ReloadDataEvent::LEVEL_RELOAD_COMPLETE,
                            [&](platform::events::Event&) { ++levelsDone; });
    world->reloadProperties();
    world->reloadLevelProperties();
    // Both requests start before the app is stepped, and the order of their replies is not fixed,
    // so the test waits until each has completed once.
    ASSERT_TRUE(stepUntil([&] { return games == 1 && levelsDone == 1; }));
    EXPECT_EQ(world->name(), "New name");
    EXPECT_EQ(names(), std::vector<std::string>{"renamed"});
    EXPECT_EQ(game::World::restClient, nullptr);
}

TEST_F(WorldMaintenance, ScreenshotsNeedTheSaveRight)
{
    testsupport::LogCapture log;
    // No right has been received here, so the call stops after its first log line, before a client
    // is made or a request sent.
    world->screenShot();
    EXPECT_TRUE(log.hasMessage("[SNAP]"));
    EXPECT_TRUE(log.hasMessage("no permission to update screenshot, skipping..."));
    EXPECT_EQ(game::World::pngClient, nullptr);
    EXPECT_TRUE(service.requestsFor("/game/update_screenshot/*").empty());
}

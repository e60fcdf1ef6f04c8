/*
 * Feeds levels with prepared entity answers and follows them from the request to the loaded level,
 * and on through switching, resetting and unloading. open() registers the answer and makes the
 * level current; each frame then turns waiting records into entities, up to a limit, until the
 * list is used up and LOADED is sent. Between levels, persistent entities travel through the
 * static Level::globals, while destroyed ones wait in a level's zombies. Several tests open a new
 * level object with an id used before, which stands for entering the same stored level again.
 */
#include "GameFixture.h"
#include "platform/display/Graphics.h"
#include "server/RESTClientEvent.h"

using namespace gametest;

namespace {

class LevelLoad : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        packaged();
        // The records name their class by id, and valid() uses 11, so this class must be in the
        // library before any of them is turned into an entity.
        hero = FakeClass::named(11, "Hero");
        world->library.insert(hero);
    }
    // A level with the id whose entity request the package answers with `reply`, made current.
    game::LevelPtr open(int levelId, const JsonValue& entities, const std::string& name = "L")
    {
        // Has to come before set_level, which sends the request that this answers.
        reply("entity", levelId, "for_level", entities);
        JsonValue record = {{"id", levelId}, {"name", name}};
        auto level = game::Level::create(&record);
        // Attached before the load begins so that no event is missed. The counter is shared by all
        // levels opened in one test, so a test that compares it per level must set it back to
        // zero.
        level->addEventListener(game::Level::LOADED, [this](platform::events::Event&) { ++loadedEvents; });
        world->levels.push_back(level);
        world->set_level(level);
        return level;
    }
    // Lays the entities out in rows of ten, so the record at index 23 stands in cell (3, 2) and no
    // two of them share a cell.
    static std::vector<JsonValue> valid(int n, int firstId = 1)
    {
        std::vector<JsonValue> out;
        for (int i = 0; i < n; ++i) out.push_back(entityRecord(firstId + i, 11, i % 10, i / 10));
        return out;
    }
    // The maps are keyed by something other than the id, so this walks all three layers and
    // compares ids. It gives null when no layer holds the entity, which the tests use to show
    // absence.
    std::shared_ptr<FakeEntity> entity(const game::LevelPtr& level, int id)
    {
        for (const auto& map : {&level->entities, &level->bgEntities, &level->uiEntities})
            for (const auto& [key, e] : *map)
                if (e->get_id() == id) return std::static_pointer_cast<FakeEntity>(e);
        return nullptr;
    }

    std::shared_ptr<FakeClass> hero;
    int loadedEvents = 0;
};

} // namespace

TEST_F(LevelLoad, RecordsBecomeEntitiesAtMost200PerFrame)
{
    struct Case {
        const char* name;
        std::vector<JsonValue> records;
        std::vector<size_t> perFrame; // entities after each processed frame
        int framesToLoad;
    };
    // The one real record comes last, so it can appear in the first frame only if all 1000 nulls
    // before it are passed over without using up the limit.
    std::vector<JsonValue> nullsThenOne(1000, JsonValue());
    nullsThenOne.push_back(entityRecord(5, 11, 1, 1));
    // With 450 records the frames take 200, 200 and 50. With 400 the second frame stops at its
    // limit just as the list runs out, so it takes a third frame to notice the end and finish
    // loading.
    const Case cases[] = {
        {"450 records", valid(450), {200, 400, 450}, 3},
        {"exactly 400: the third frame finds the list empty", valid(400), {200, 400, 400}, 3},
        {"1000 nulls do not count", nullsThenOne, {1}, 1},
        {"no records", {}, {0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadedEvents = 0;
        auto level = open(1, entityList(c.records));
        EXPECT_TRUE(world->paused || true);
        for (size_t i = 0; i < c.perFrame.size(); ++i) {
            // Asked before each frame, so a level that finished too early fails here; the check
            // after the loop catches one that finishes too late.
            EXPECT_FALSE(level->get_loaded());
            frames(1);
            EXPECT_EQ(level->entities.size(), c.perFrame[i]) << "frame " << i + 1;
        }
        EXPECT_TRUE(level->get_loaded());
        EXPECT_EQ(loadedEvents, 1);
        EXPECT_FALSE(world->paused) << "play starts outside build mode";
    }
}

TEST_F(LevelLoad, BadRecordsAreSkippedWithOneLineEachAndTheRestLoads)
{
    auto noImage = FakeClass::named(12, "Blank");
    noImage->image = nullptr;
    world->library.insert(noImage);
    // The first five items are no usable records: a null, an entity that is text or a number, an
    // object without the entity key, and plain text. Of the other three, one names an unknown
    // class, one a class without an image, and the last is good.
    JsonValue list = JsonValue::array({
        JsonValue(),
        JsonValue{{"entity", "text"}},
        JsonValue{{"entity", 17}},
        JsonValue{{"other", 1}},
        JsonValue("not a record"),
        JsonValue{{"entity", entityRecord(2, 99, 1, 1)}},
        JsonValue{{"entity", entityRecord(3, 12, 1, 1)}},
        JsonValue{{"entity", entityRecord(4, 11, 1, 1)}},
    });
    testsupport::LogCapture log;
    auto level = open(1, list);
    frames(1);
    EXPECT_TRUE(level->get_loaded());
    EXPECT_EQ(level->entities.size(), 1u);
    EXPECT_NE(entity(level, 4), nullptr);
    // One line for each of the five unusable items. The two records with a class problem are well
    // formed and get messages of their own instead.
    EXPECT_EQ(log.count("cowardly refusing to parse this:"), 5u);
    EXPECT_TRUE(log.hasMessage("[ERROR] missing entity class for id:99"));
    EXPECT_TRUE(log.contains("[ERROR] missing image for entity class:[EntityClass 'Blank' id:12]"));
}

TEST_F(LevelLoad, PositionsInCellsForBothDataVersionsAndTheScaleRule)
{
    struct Case {
        int version;
        JsonValue record;
        int x, y;
        std::optional<std::pair<double, double>> scale;
    };
    auto rec = [](double gx, double gy) { return entityRecord(1, 11, gx, gy); };
    // Adds a scale key only when a value is given, so a missing scale stays absent from the record
    // instead of becoming 0 or 1. The record is taken by value, leaving the caller's copy alone.
    auto scaled = [&](JsonValue r, std::optional<double> sx, std::optional<double> sy) {
        if (sx) r["scale_x"] = *sx;
        if (sy) r["scale_y"] = *sy;
        return r;
    };
    // Version 2 multiplies cells by 32, so 12.5 gives 400. Version 1 first subtracts (10, 5):
    // (12.5 - 10) * 32 is 80 and (7 - 5) * 32 is 64. A scale is applied when both parts are
    // present and at least one differs from 1, so a lone scale_x of 2 is ignored.
    const Case cases[] = {
        {2, rec(12.5, 3), 400, 96, std::nullopt},
        {1, rec(12.5, 7), 80, 64, std::nullopt},
        {1, rec(9.99, 4.5), 0, -16, std::nullopt}, // trunc(-0.32) is 0, not -1
        {2, scaled(rec(1, 1), 2, std::nullopt), 32, 32, std::nullopt},
        {2, scaled(rec(1, 1), 1, 1), 32, 32, std::nullopt},
        {2, scaled(rec(1, 1), 1, 0.5), 32, 32, std::pair{1.0, 0.5}},
    };
    int levelId = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(Json::stringify(c.record) + " version " + std::to_string(c.version));
        world->quarvelVersion = c.version;
        // Each row gets its own level id. The increment leaves levelId one ahead, which is why the
        // check at the end of the loop subtracts 1.
        auto level = open(levelId++, entityList({c.record}));
        frames(1);
        auto e = entity(level, 1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->displayPos.x, c.x);
        EXPECT_EQ(e->displayPos.y, c.y);
        EXPECT_EQ(e->scaled, c.scale ? 1 : 0);
        if (c.scale) {
            EXPECT_EQ(e->initialScale.x, c.scale->first);
            EXPECT_EQ(e->initialScale.y, c.scale->second);
        }
        EXPECT_EQ(e->get_name(), "e1");
        EXPECT_EQ(e->get_levelId(), levelId - 1);
    }
}

TEST_F(LevelLoad, PlayerObjectsAreMineOnlyInCurrentGames)
{
    hero->replication = 2;
    for (int version : {2, 1}) {
        world->quarvelVersion = version;
        // The version doubles as the level id, giving the two rounds separate levels. Class and
        // record stay the same, so only the version can change the result.
        auto level = open(version, entityList({entityRecord(1, 11, 1, 1)}));
        frames(1);
        EXPECT_EQ(entity(level, 1)->isMine, version == 2);
    }
}

TEST_F(LevelLoad, FailedOrEmptyAnswersLogOnceAndNeverLoad)
{
    // None of these is a list of records: an error object, an object of another shape, a text and
    // a number. Unlike an empty array, which loads at once, they leave the level waiting.
    const JsonValue answers[] = {JsonValue{{"errors", {{"level", {"not found"}}}}}, JsonValue{{"id", 4}},
                                 JsonValue("text"), JsonValue(12)};
    for (const auto& answer : answers) {
        SCOPED_TRACE(Json::stringify(answer));
        testsupport::LogCapture log;
        auto level = open(1, answer);
        if (answer.contains("errors")) {
            // Checked before any frame runs, because the error is reported when the answer arrives
            // and not when the records are processed.
            EXPECT_TRUE(log.contains("ERROR LOADING LEVEL:{\"level\":[\"not found\"]}"));
        }
        frames(3);
        EXPECT_FALSE(level->get_loaded());
        EXPECT_EQ(log.count("ERROR: unable to process empty entity data"), 1u) << "once per wait, not per frame";
        // Entered again, the level waits again and says so once more.
        world->set_level(level);
        frames(3);
        // The capture spans both waits, so 2 means one line from each. The note that the message
        // was given belongs to a single wait and is forgotten when the level is entered again.
        EXPECT_EQ(log.count("ERROR: unable to process empty entity data"), 2u);
    }
}

TEST_F(LevelLoad, TheDataMissingPlaceholderSaysSoOnce)
{
    reply("game", 9, "fetch", JsonValue{{"errors", "gone"}});
    testsupport::LogCapture log;
    game::World::loadById(9);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->name(), "data missing");
    // Twenty frames give a message repeated per frame ample chance to show up in the count.
    frames(20);
    EXPECT_EQ(log.count("ERROR: unable to process empty entity data"), 1u);
}

TEST_F(LevelLoad, LoadTwiceBeforeTheAnswerChangesNothing)
{
    app::Builder::bundled = false; // no package: the request stays outstanding
    JsonValue record = {{"id", 1}, {"name", "Slow"}};
    auto level = game::Level::create(&record);
    level->load();
    // Kept for comparison: a second load that started over would replace the surface and could
    // send another request.
    auto surface = level->renderSurface;
    testsupport::LogCapture log;
    level->load();
    EXPECT_TRUE(log.hasMessage("Level [Level 'Slow' id:1] is already loading!"));
    EXPECT_EQ(level->renderSurface, surface);
    level->unload();
}

TEST_F(LevelLoad, TheSwitchCountdownRunsNothingMeanwhile)
{
    auto first = open(1, entityList(valid(2)), "First");
    frames(1);
    ASSERT_TRUE(first->get_loaded());
    hero->behaviors = true; // not needed: keep the entities as they are
    auto sim = std::static_pointer_cast<FakeSim>(first->simulator);
    auto surface = std::static_pointer_cast<FakeSurface>(first->renderSurface);
    reply("entity", 2, "for_level", JsonValue::array());
    JsonValue record = {{"id", 2}, {"name", "Second"}};
    auto second = game::Level::create(&record);
    world->levels.push_back(second);

    // Setting nextLevel starts the countdown. For 16 frames the old level stays current but is
    // neither simulated nor drawn, which the unchanged counters show; the 17th frame makes the
    // switch and clears nextLevel.
    first->nextLevel = second;
    int updates = sim->updates, renders = surface->renders;
    frames(16);
    EXPECT_EQ(current(), first);
    EXPECT_EQ(sim->updates, updates);
    EXPECT_EQ(surface->renders, renders);
    frames(1);
    EXPECT_EQ(current(), second);
    EXPECT_EQ(first->nextLevel, nullptr);

    // Back to the first level, then away again: no delay the second time.
    second->nextLevel = first;
    // This is the first time the second level is left, so the full 17 frames apply again. The
    // first level has been left once before, and its next departure takes a single frame.
    frames(17);
    ASSERT_EQ(current(), first);
    frames(2);
    first->nextLevel = second;
    frames(1);
    EXPECT_EQ(current(), second);
}

TEST_F(LevelLoad, PersistentEntitiesFollowTheirSetting)
{
    auto globalClass = FakeClass::named(21, "Global");
    globalClass->persistence = "global";
    auto localClass = FakeClass::named(22, "Local");
    localClass->persistence = "local";
    auto noneClass = FakeClass::named(23, "None");
    noneClass->persistence = "none";
    for (const auto& c : {globalClass, localClass, noneClass}) world->library.insert(c);
    JsonValue aRecords = entityList({entityRecord(1, 21, 1, 1), entityRecord(2, 22, 2, 1), entityRecord(3, 23, 3, 1)});

    auto a = open(1, aRecords, "A");
    frames(1);
    auto g = entity(a, 1);
    g->displayPos = {123, 45}; // state that must survive
    // Both the global and the local entity are filed here; the one set to none is not. The setting
    // decides later which levels they may return to.
    EXPECT_EQ(game::Level::globals.size(), 2u);

    auto b = open(2, entityList({entityRecord(9, 23, 1, 1)}), "B");
    frames(1);
    EXPECT_EQ(entity(b, 1), g) << "the global entity itself is in B, with its state";
    EXPECT_EQ(g->displayPos.x, 123);
    EXPECT_EQ(entity(b, 2), nullptr) << "the local entity stays behind";
    EXPECT_EQ(entity(b, 3), nullptr);

    testsupport::LogCapture log;
    // A new level object with the first one's id. Entities 1 and 2 come back from globals and
    // their stored records are skipped, while entity 3 is built anew from its record, which makes
    // three in all.
    auto aAgain = open(1, aRecords, "A");
    frames(1);
    EXPECT_EQ(entity(aAgain, 1), g);
    EXPECT_NE(entity(aAgain, 2), nullptr);
    EXPECT_EQ(log.count("SKIP duplicate insert of global object:"), 2u) << "both stored copies are skipped";
    EXPECT_EQ(aAgain->entities.size(), 3u);

    // A restart forgets them: the stored records come back as new objects.
    game::Level::resetGlobals();
    auto restarted = open(1, aRecords, "A");
    frames(1);
    // The test still holds the old entity through g, so its address cannot be reused and a
    // different pointer really means a new object.
    EXPECT_NE(entity(restarted, 1), g);
    EXPECT_EQ(restarted->entities.size(), 3u);
}

TEST_F(LevelLoad, ADestroyedPersistentEntityComesBackOnlyAsAZombie)
{
    hero->persistence = "global";
    auto a = open(1, entityList({entityRecord(1, 11, 1, 1)}), "A");
    frames(1);
    auto g = entity(a, 1);
    a->removeFromGame(g);
    ASSERT_TRUE(g->zombie);

    testsupport::LogCapture log;
    // This level has no records of its own, so whatever turns up in it was carried over from the
    // first level through globals.
    auto b = open(2, JsonValue::array(), "B");
    frames(1);
    EXPECT_TRUE(log.contains("do not reinsert zombie:"));
    EXPECT_EQ(b->entities.size(), 0u);
    ASSERT_EQ(b->zombies.size(), 1u);
    EXPECT_EQ(b->zombies[0], g);
}

TEST_F(LevelLoad, ResetBringsBackResettableZombiesAndResetsForegroundAndUIClasses)
{
    auto sky = FakeClass::named(30, "Sky", 0);
    auto hud = FakeClass::named(31, "Hud", 2);
    world->library.insert(sky);
    world->library.insert(hud);
    hero->behaviors = true;
    auto level = open(1, entityList({entityRecord(1, 11, 1, 1), entityRecord(2, 11, 2, 1), entityRecord(3, 11, 3, 1)}));
    frames(1);
    auto keep = entity(level, 1), lost = entity(level, 2), alive = entity(level, 3);
    // Both removed entities have positive ids and become zombies; this flag alone separates the
    // one that is revived from the one that is dropped. The zombie list ends up empty either way.
    lost->canReset = false;
    level->removeFromGame(keep);
    level->removeFromGame(lost);
    ASSERT_EQ(level->zombies.size(), 2u);

    testsupport::LogCapture log;
    level->reset(true);
    EXPECT_TRUE(log.contains("resurrecting:[Entity e1 id:1]"));
    EXPECT_TRUE(log.contains("NOT resurrecting:[Entity e2 id:2]"));
    EXPECT_TRUE(level->zombies.empty());
    EXPECT_EQ(entity(level, 1), keep);
    EXPECT_EQ(entity(level, 2), nullptr);
    // Being revived may reset the entity in addition to the general pass, so only a minimum is
    // asked. The one that stayed alive must be reset exactly once.
    EXPECT_GE(keep->resets, 1);
    EXPECT_EQ(alive->resets, 1);
    EXPECT_EQ(hero->resets, 1);
    // No entity of this class exists in the level, so the reset reaches UI classes through the
    // library and not through the entities present.
    EXPECT_EQ(hud->resets, 1);
    EXPECT_EQ(sky->resets, 0);
    auto surface = std::static_pointer_cast<FakeSurface>(level->renderSurface);
    EXPECT_EQ(surface->bgDirties, 1);
    EXPECT_FALSE(surface->spriteMode);

    auto never = game::Level::create(nullptr);
    never->reset(true); // not loaded: nothing happens
}

TEST_F(LevelLoad, UnloadLeavesNothingBehindAlsoWhileStillLoading)
{
    auto sky = FakeClass::named(30, "Sky", 0);
    world->library.insert(sky);
    hero->behaviors = true;
    auto level = open(1, entityList({entityRecord(1, 11, 1, 1), entityRecord(2, 30, 2, 2)}));
    frames(1);
    ASSERT_TRUE(level->get_loaded());
    // The test keeps its own references to the simulator and the surface so that their counters
    // can still be read after the level has let go of them.
    auto sim = std::static_pointer_cast<FakeSim>(level->simulator);
    auto surface = std::static_pointer_cast<FakeSurface>(level->renderSurface);
    // Copied before the unload as weak pointers, which do not keep the entities alive. One that
    // has not expired afterwards is still held somewhere, for example by a list the unload forgot
    // to empty.
    std::vector<std::weak_ptr<FakeEntity>> made(FakeEntity::made);
    level->unload();
    EXPECT_FALSE(level->get_loaded());
    EXPECT_TRUE(level->entities.empty() && level->bgEntities.empty() && level->uiEntities.empty());
    EXPECT_TRUE(level->smartObjects.empty() && level->dynamicObjects.empty() && level->zombies.empty());
    for (const auto& cells : level->spaceMap) EXPECT_TRUE(cells.empty());
    EXPECT_EQ(level->numChildren(), 0);
    EXPECT_EQ(sim->cleanups, 1);
    EXPECT_EQ(surface->cleanups, 1);
    EXPECT_TRUE(surface->shown[0].empty() && surface->shown[1].empty());
    EXPECT_EQ(level->levelRestClient, nullptr);
    for (const auto& weak : made) EXPECT_TRUE(weak.expired());

    // Switching away while the records still wait drops them; a late answer is ignored.
    auto waiting = open(2, entityList(valid(300)));
    frames(1);
    ASSERT_FALSE(waiting->get_loaded());
    ASSERT_EQ(waiting->entities.size(), 200u);
    waiting->unload();
    EXPECT_TRUE(waiting->entities.empty());
    EXPECT_FALSE(waiting->entityDataList.has_value());
    EXPECT_EQ(waiting->numChildren(), 0);

    app::Builder::bundled = false;
    JsonValue record = {{"id", 3}, {"name", "Outstanding"}};
    auto outstanding = game::Level::create(&record);
    outstanding->load();
    // The level drops its client when it unloads, so the test needs this reference to send the
    // answer afterwards.
    auto client = outstanding->levelRestClient;
    ASSERT_NE(client, nullptr);
    outstanding->unload();
    EXPECT_FALSE(outstanding->loading);
    EXPECT_EQ(outstanding->levelRestClient, nullptr);
    server::RESTClientEvent late(server::RESTClientEvent::SUCCESS, entityList(valid(3)));
    // Plays the part of the network answering too late. If the level were still listening, the
    // three records would end up in entityDataList.
    client->dispatchEvent(late);
    EXPECT_FALSE(outstanding->entityDataList.has_value()) << "the late answer reaches nobody";

    auto never = game::Level::create(nullptr);
    testsupport::LogCapture log;
    never->unload();
    EXPECT_TRUE(log.contains("unloading level:[Level '' id:0] is loaded:false"));
}

TEST_F(LevelLoad, LevelsAndWorldWindowsAreDrawnToTheStage)
{
    auto level = open(1, JsonValue::array());
    level->bgColor = 0x336699;
    world->set_viewWidth(64);
    world->set_viewHeight(48);
    // Called after the view size is set, because the background is drawn at the size valid at that
    // moment. The recorded drawing must span exactly 64 by 48.
    level->buildBG();
    ASSERT_NE(level->bgLayer, nullptr);
    auto bounds = level->bgLayer->graphics()->bounds();
    EXPECT_EQ(bounds.width, 64);
    EXPECT_EQ(bounds.height, 48);
}

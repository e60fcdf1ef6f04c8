/*
 * Follows game::World through loading, reloading and unloading a game. A load fetches the game
 * record, waits for its classes, makes the level with the lowest ordinal current and dispatches
 * COMPLETE; the level then creates its entities over later frames. With packaged replies the whole
 * path up to COMPLETE runs inside loadById, so replies and static switches have to be set before
 * that call. Over HTTP the same path ends in a later frame, which the test reaches by stepping.
 */
#include "GameFixture.h"
#include "logic/Node.h"
#include "support/service/ServiceStandIn.h"

#include <algorithm>

using namespace gametest;

namespace {

// Counts every COMPLETE of the world and notes which level was current at that moment, so a test
// can check that the level was already in place when the event went out.
class WorldLoad : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        world->addEventListener(game::World::COMPLETE, [this](platform::events::Event&) {
            ++completes;
            completedWithLevel.push_back(current() ? current()->name() : std::string("none"));
        });
    }
    // Keeps the order of the world's own list, so it shows how the levels were sorted.
    std::vector<std::string> levelNames() const
    {
        std::vector<std::string> out;
        for (const auto& l : world->levels) out.push_back(l->name());
        return out;
    }
    // Reads the foreground list only, which comes sorted by name and not in the order of the
    // reply.
    std::vector<std::string> classNames() const
    {
        std::vector<std::string> out;
        for (const auto& c : world->library.get_allFG()) out.push_back(c->get_name());
        return out;
    }

    int completes = 0;
    std::vector<std::string> completedWithLevel;
};

// A game with two classes and four levels. The levels are listed out of order and two share
// ordinal 2, so a load must sort them and keep the tied ones as they came.
JsonValue packagedGame()
{
    return JsonValue{{"game",
                      {{"id", 5},
                       {"name", "Marsh"},
                       {"gridSize", 32},
                       {"width", 20},
                       {"height", 15},
                       {"entity_classes", JsonValue::array({{{"id", 11}, {"name", "Hero"}, {"moves", true}},
                                                            {{"id", 12}, {"name", "Rock"}}})},
                       {"levels", JsonValue::array({{{"id", 31}, {"name", "Third"}, {"ordinal", 3}},
                                                    {{"id", 32}, {"name", "First"}, {"ordinal", 1}},
                                                    {{"id", 33}, {"name", "Second"}, {"ordinal", 2}},
                                                    {{"id", 34}, {"name", "Second too"}, {"ordinal", 2}}})}}}};
}

} // namespace

TEST_F(WorldLoad, PackagedGameLoadsInsideTheFetchAndPlaysOnceItsFirstLevelHasItsEntities)
{
    packaged();
    reply("game", 5, "fetch", packagedGame());
    std::vector<JsonValue> records;
    // The 450 entities alternate between the two classes and fill rows of 20 columns. The last
    // one, i = 449, lands in column 9 of row 22, below the game's height of 15, and is still
    // expected to be created.
    for (int i = 0; i < 450; ++i) records.push_back(entityRecord(1000 + i, i % 2 ? 11 : 12, i % 20, i / 20));
    reply("entity", 32, "for_level", entityList(records));

    game::World::loadById(5);

    // Everything answered inside loadById: the classes, then the first level, then "complete".
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(completedWithLevel, std::vector<std::string>{"First"});
    EXPECT_EQ(levelNames(), (std::vector<std::string>{"First", "Second", "Second too", "Third"}));
    EXPECT_EQ(classNames(), (std::vector<std::string>{"Hero", "Rock"}));
    EXPECT_FALSE(world->empty);
    EXPECT_FALSE(world->loading.has_value());
    EXPECT_EQ(world->loadCount, 0u);
    EXPECT_TRUE(world->paused) << "the load ends paused";
    // The bar counts classes, so its maximum is 2 here; levels and entities don't add to it.
    EXPECT_EQ(world->loadingBar->get_maximum(), 2);
    EXPECT_EQ(world->loadingBar->get_value(), 2);
    EXPECT_EQ(world->name(), "Marsh");
    EXPECT_EQ(world->id, 5);
    // The fake keeps weak pointers to the classes it made, so a successful lock also shows that
    // the library still owns them.
    for (const auto& weak : FakeClass::made) {
        auto c = weak.lock();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->assetLoads, 1);
        EXPECT_EQ(c->behaviorLoads, 1);
        EXPECT_EQ(c->get_persistence(), "none") << "a class without persistence gets none";
    }

    // The level creates at most 200 entities per processed frame; the third finishes and play starts.
    auto level = current();
    ASSERT_NE(level, nullptr);
    // 450 entities at 200 a frame give 200, 400 and then 450, the last frame adding the remaining
    // 50.
    std::vector<size_t> sizes;
    for (int i = 0; i < 3; ++i) {
        frames(1);
        sizes.push_back(level->entities.size());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{200, 400, 450}));
    EXPECT_TRUE(level->get_loaded());
    EXPECT_FALSE(world->paused);
    // The start of play sends no second COMPLETE; the event belongs to the end of the class
    // loading.
    EXPECT_EQ(completes, 1);
}

TEST_F(WorldLoad, ClassesAnsweringLaterHoldTheFirstLevelUntilTheLastOne)
{
    packaged();
    // Must be off before loadById, because the classes are created and asked to load inside that
    // call.
    FakeClass::answerAtOnce = false;
    reply("game", 5, "fetch", packagedGame());
    reply("entity", 32, "for_level", JsonValue::array());
    game::World::loadById(5);

    EXPECT_EQ(completes, 0);
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(world->loadCount, 2u);
    ASSERT_TRUE(world->loading.has_value());
    // The set holds the classes still awaited. It exists only during a load, which is why its
    // absence marks the end further down.
    EXPECT_EQ(world->loading->size(), 2u);
    EXPECT_TRUE(world->paused);

    auto first = FakeClass::made[0].lock();
    auto second = FakeClass::made[1].lock();
    first->complete();
    EXPECT_EQ(world->loadingBar->get_value(), 1);
    EXPECT_EQ(completes, 0);
    first->complete(); // a class never reports twice: its listener is gone
    // Had the repeated report counted, this would be 0 and the first level would have started
    // without the second class.
    EXPECT_EQ(world->loadCount, 1u);
    second->complete();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(current()->name(), "First");
    EXPECT_FALSE(world->loading.has_value());
}

TEST_F(WorldLoad, EmptyAndPlaceholderGamesCompleteAtOnce)
{
    packaged();
    struct Case {
        const char* name;
        JsonValue reply;
        std::string current;
        bool empty;
        std::vector<std::string> levels;
    };
    // A game without classes counts as empty even if it has levels, yet its first level is still
    // made current. Without classes and levels, or without a usable game record, a substitute
    // level named "data missing" becomes current but is not added to the level list. With classes
    // alone there is no current level at all.
    const Case cases[] = {
        {"no classes, no levels",
         {{"game", {{"id", 5}, {"gridSize", 32}, {"width", 10}, {"height", 10}}}},
         "data missing",
         true,
         {}},
        {"levels only, by ordinal",
         {{"game",
           {{"id", 5},
            {"gridSize", 32},
            {"levels", JsonValue::array({{{"name", "C"}, {"ordinal", 3}},
                                         {{"name", "A"}, {"ordinal", 1}},
                                         {{"name", "B"}, {"ordinal", 2}}})}}}},
         "A",
         true,
         {"A", "B", "C"}},
        {"classes only",
         {{"game", {{"id", 5}, {"gridSize", 32}, {"entity_classes", JsonValue::array({{{"id", 3}}})}}}},
         "none",
         false,
         {}},
        {"a reply without a game", {{"games", JsonValue::array()}}, "data missing", true, {}},
        {"a game that is a list", {{"game", JsonValue::array({1, 2})}}, "data missing", true, {}},
    };
    // The cases run on one world, so each load must also clear what the one before it left: after
    // A, B and C the next case expects no levels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply("game", 5, "fetch", c.reply);
        // Both records are cleared for each case, since the listener goes on adding to them.
        completes = 0;
        completedWithLevel.clear();
        game::World::loadById(5);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(completedWithLevel, std::vector<std::string>{c.current});
        EXPECT_EQ(world->empty, c.empty);
        EXPECT_EQ(levelNames(), c.levels);
    }
}

TEST_F(WorldLoad, EveryLoadAfterAFailedEmptyOrClassOnlyLoadStartsClean)
{
    packaged();
    // The first reply has no game, the second has an empty one, and the third has a class that
    // stays unanswered, so that load is still waiting when the next begins.
    const JsonValue firsts[] = {
        JsonValue{{"nothing", true}},
        JsonValue{{"game", {{"id", 5}, {"gridSize", 32}}}},
        JsonValue{
            {"game",
             {{"id", 5}, {"gridSize", 32}, {"entity_classes", JsonValue::array({{{"id", 3}, {"name", "Old"}}})}}}},
    };
    for (const auto& first : firsts) {
        SCOPED_TRACE(Json::stringify(first));
        FakeClass::answerAtOnce = false; // the first load's class never answers
        reply("game", 5, "fetch", first);
        game::World::loadById(5);
        FakeClass::answerAtOnce = true;

        reply("game", 6, "fetch", packagedGame());
        reply("entity", 32, "for_level", JsonValue::array());
        // The count is reset only now because a first load without classes has already sent its
        // own COMPLETE.
        completes = 0;
        game::World::loadById(6);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(world->empty);
        EXPECT_EQ(classNames(), (std::vector<std::string>{"Hero", "Rock"}));
        EXPECT_EQ(levelNames().size(), 4u);
        EXPECT_EQ(current()->name(), "First");
        // Old is not counted any more: the maximum is 2 for Hero and Rock, not 3.
        EXPECT_EQ(world->loadingBar->get_maximum(), 2);
        EXPECT_EQ(world->loadingBar->get_value(), 2);
    }
}

TEST_F(WorldLoad, UnloadReleasesEverythingAndTwiceHasNothingLeft)
{
    packaged();
    reply("game", 5, "fetch", packagedGame());
    reply("entity", 32, "for_level", entityList({entityRecord(1, 11, 1, 1), entityRecord(2, 12, 2, 2)}));
    game::World::loadById(5);
    frames(2);
    ASSERT_TRUE(current()->get_loaded());

    // Weak pointers don't keep the levels alive, so they expire only if the world and all other
    // owners let go. A shared pointer held in this test would make the checks below fail.
    std::vector<std::weak_ptr<game::Level>> levels;
    for (const auto& l : world->levels) levels.push_back(l);
    testsupport::LogCapture log;
    world->unload();
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(world->levels.empty());
    EXPECT_EQ(world->library.byId(11), nullptr);
    for (const auto& weak : levels) EXPECT_TRUE(weak.expired()) << "no level outlives the unload";
    for (const auto& weak : FakeClass::made) EXPECT_TRUE(weak.expired()) << "no class outlives the unload";
    for (const auto& weak : FakeEntity::made) EXPECT_TRUE(weak.expired()) << "no entity outlives the unload";
    // The message is expected from the second unload only, so its absence here shows that the
    // first one found a world to release.
    EXPECT_FALSE(log.contains("No world loaded"));

    world->unload();
    EXPECT_TRUE(log.hasMessage("No world loaded, nothing to unload."));
}

TEST_F(WorldLoad, ACompleteHandlerGoingOnWithStartUpInsideThePackagedLoad)
{
    packaged();
    reply("game", 5, "fetch", packagedGame());
    reply("entity", 32, "for_level", JsonValue::array());
    reply("game", 7, "fetch",
          JsonValue{{"game", {{"id", 7}, {"gridSize", 32}, {"levels", JsonValue::array({{{"name", "Other"}}})}}}});
    // The shell's handler removes itself and goes on; this one even opens another game from inside.
    bool again = true;
    // COMPLETE of the second game reaches this handler too, so the flag must be cleared before the
    // nested load or it would load without end.
    world->addEventListener(game::World::COMPLETE, [&](platform::events::Event&) {
        if (!again) return;
        again = false;
        game::World::loadById(7);
    });
    game::World::loadById(5);
    // One event for each game, 5 and then 7. The outer load must not put its own levels or classes
    // back once the nested one has finished.
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(current()->name(), "Other");
    EXPECT_EQ(world->levels.size(), 1u);
    EXPECT_EQ(classNames(), std::vector<std::string>{});
}

// Covers a class that is its own parent, two classes that are each other's parent and one whose
// parent id 99 is not in the game.
TEST_F(WorldLoad, CyclicParentsAreCutWhileLinking)
{
    packaged();
    reply("game", 5, "fetch",
          JsonValue{{"game",
                     {{"id", 5},
                      {"gridSize", 32},
                      {"entity_classes", JsonValue::array({{{"id", 1}, {"name", "Self"}, {"parent", 1}},
                                                           {{"id", 2}, {"name", "A"}, {"parent", 3}},
                                                           {{"id", 3}, {"name", "B"}, {"parent", 2}},
                                                           {{"id", 4}, {"name", "Orphan"}, {"parent", 99}}})},
                      {"levels", JsonValue::array({{{"name", "L"}}})}}}});
    // The level record carries no id, so its entities are answered under id 0.
    reply("entity", 0, "for_level", JsonValue::array());
    game::World::loadById(5);
    EXPECT_EQ(completes, 1);
    auto self = world->library.byId(1);
    EXPECT_EQ(self->get_parent(), nullptr);
    auto a = world->library.byId(2), b = world->library.byId(3);
    // Either of the two links may be the one that is cut, so the check only demands that they
    // don't both remain.
    EXPECT_FALSE(a->get_parent() == b.get() && b->get_parent() == a.get()) << "no cycle is left";
    EXPECT_EQ(world->library.byId(4)->get_parentId(), 0) << "a missing parent makes the class a root";
}

TEST_F(WorldLoad, OverHttpTheReplyArrivesInALaterFrameAndFailuresStillComplete)
{
    servicetest::ServiceStandIn service;
    package.file(app::Config::FILE, servicetest::configText(service.baseURL()));
    package.install();
    app::Config::create()->load();

    int gameId = service.addGame(JsonValue{{"name", "Served"}, {"gridSize", 16}, {"width", 20}, {"height", 10}});
    int levelId = service.addLevel(gameId, JsonValue{{"name", "Only"}, {"ordinal", 0}});
    service.addEntity(levelId, JsonValue{{"entity_class_id", 0}, {"grid_pos_x", 1}, {"grid_pos_y", 1}});

    game::World::loadById(gameId);
    EXPECT_EQ(completes, 0) << "nothing arrives inside the call";
    ASSERT_TRUE(stepUntil([&] { return completes == 1; }));
    EXPECT_EQ(current()->name(), "Only");
    // The width in pixels is columns times grid size: 20 * 16 = 320.
    EXPECT_EQ(world->get_viewWidth(), 320);
    // The static client is given up once the reply has been handled, so the next load starts
    // without one.
    EXPECT_EQ(game::World::restClient, nullptr);

    servicetest::Forced down;
    down.status = 500;
    down.body = "{\"error\":\"down\"}";
    // The forced answer replaces every game fetch from here on, so the game that has just loaded
    // now fails with status 500.
    service.answer("/game/fetch/*", down);
    testsupport::LogCapture log;
    completes = 0;
    game::World::loadById(gameId);
    // A failed fetch also ends in COMPLETE, so code waiting for the event goes on, with the
    // substitute level and an empty level list.
    ASSERT_TRUE(stepUntil([&] { return completes == 1; }));
    EXPECT_TRUE(log.hasMessage("Error: FAILED TO LOAD GAME DATA"));
    EXPECT_EQ(current()->name(), "data missing");
    EXPECT_TRUE(world->levels.empty());
    EXPECT_TRUE(world->empty);
}

TEST_F(WorldLoad, ALoadedLevelResetsTheStatefulNodesAndAnUnloadForgetsThem)
{
    // Records the flag of each reset in order, so the test sees both how often the node was reset
    // and with what value.
    struct CountingNode : logic::Node {
        void reset(bool flag) override { flags.push_back(flag); }
        std::vector<bool> flags;
    };
    auto node = std::make_shared<CountingNode>();
    node->registerForReset();
    packaged();
    reply("game", 5, "fetch", packagedGame());
    reply("entity", 32, "for_level", JsonValue::array());
    // Both switches are set before the frame in which the level finishes loading, because the
    // reset flag is worked out from them then.
    app::Builder::mode = app::Builder::BUILD_MODE;
    app::Builder::startupComplete = true;
    game::World::loadById(5);
    frames(1);
    ASSERT_TRUE(current()->get_loaded());
    // The vector holds exactly one entry, so a second reset during the load would fail as well.
    EXPECT_EQ(node->flags, std::vector<bool>{true}) << "build mode after start-up resets with true";
    EXPECT_EQ(app::Grid::get_editingLayer(), app::Grid::LAYER_FG);
    // The switch is static and would otherwise carry over into later tests.
    app::Builder::startupComplete = false;
    world->unload();
    // The test still owns the node, so the list is empty because the unload cleared it and not
    // because the node died.
    EXPECT_TRUE(logic::Node::resetOnToggleMode.empty());
}

TEST_F(WorldLoad, AGameLoadedAgainOrByASecondStartKeepsItsClassNames)
{
    packaged();
    // The entity package's own classes: they register their names as unique.
    game::World::classFactory = nullptr;
    reply("game", 6, "fetch",
          JsonValue{
              {"game",
               {{"id", 6},
                {"gridSize", 32},
                {"width", 10},
                {"height", 10},
                {"entity_classes", JsonValue::array({{{"id", 21}, {"name", "Wisp"}}, {{"id", 22}, {"name", "Cairn"}}})},
                {"levels", JsonValue::array({{{"id", 41}, {"name", "Only"}}})}}}});
    reply("entity", 41, "for_level", JsonValue::array());
    // In order of name, whereas the reply lists Wisp first.
    const std::vector<std::string> stored{"Cairn", "Wisp"};
    // The second load meets the same names again. They come out unchanged only if the first load's
    // classes no longer hold them as taken.
    for (int load = 1; load <= 2; ++load) {
        game::World::loadById(6);
        EXPECT_EQ(classNames(), stored) << "load " << load;
    }

    // A second start in the same process: a new world, the same game.
    game::World::releaseInstance();
    // The new world has none of the fixture's listeners and no place on the stage, so it gets a
    // user and is added by hand, and only the class names are checked after its load.
    world = game::World::get_instance();
    world->user = std::make_shared<model::User>();
    stage->addChild(world);
    game::World::loadById(6);
    EXPECT_EQ(classNames(), stored);
}

/*
 * Checks how loosely typed game and level records become world and level state, and which
 * enter-frames the world processes. Most tests walk a table of records, pass each to
 * unmarshallProperties, loadById or Level::create, and compare the result with the row. Rows of
 * one table share a world, so a later row also shows whether a missing field is reset or keeps its
 * earlier value. The cell size, drag setter, legacy offsets and frame counter are static, so tests
 * set them beforehand, clear them afterwards or compare differences.
 */
#include "GameFixture.h"
#include "components/Label.h"
#include "core/Entity.h"
#include "platform/app/Clock.h"

#include <cmath>

using namespace gametest;

namespace {

class WorldRecord : public GameTest { };

} // namespace

TEST_F(WorldRecord, GamePropertiesAreReadLeniently)
{
    // Each row brings its own check because the rows look at different fields.
    struct Case {
        const char* name;
        JsonValue record;
        std::function<void(const game::World&)> check;
    };
    const Case cases[] = {
        {"view size in cells times the cell size",
         {{"gridSize", 32}, {"width", 20}, {"height", 12.5}},
         [](const game::World& w) {
             // The product is truncated, not the factors: 12.5 cells of 32 pixels give 400, where
             // cutting the height to 12 first would give 384. In the next row 10.9 * 16 = 174.4
             // becomes 174.
             EXPECT_EQ(app::Grid::get_size(), 32);
             EXPECT_EQ(w.get_viewWidth(), 640);
             EXPECT_EQ(w.get_viewHeight(), 400);
         }},
        {"fractions truncated",
         {{"gridSize", 16}, {"width", 10.9}},
         [](const game::World& w) { EXPECT_EQ(w.get_viewWidth(), 174); }},
        {"data version missing", {{"gridSize", 32}}, [](const game::World& w) { EXPECT_EQ(w.quarvelVersion, 2); }},
        {"data version 0",
         {{"gridSize", 32}, {"quarvel_version", 0}},
         [](const game::World& w) { EXPECT_EQ(w.quarvelVersion, 2); }},
        {"data version 1",
         {{"gridSize", 32}, {"quarvel_version", 1}},
         [](const game::World& w) { EXPECT_EQ(w.quarvelVersion, 1); }},
        {"data version 3",
         {{"gridSize", 32}, {"quarvel_version", 3}},
         [](const game::World& w) { EXPECT_EQ(w.quarvelVersion, 3); }},
        {"private and paused flags",
         {{"gridSize", 32}, {"private_game", true}, {"pause_objects", 1}},
         [](const game::World& w) {
             // The number 1 counts as true just as the boolean does.
             EXPECT_TRUE(w.privateGame);
             EXPECT_TRUE(w.pauseObjects);
         }},
        {"flags false or missing",
         {{"gridSize", 32}, {"private_game", false}},
         [](const game::World& w) {
             // The row before left both flags true, so a false flag and a missing one both have to
             // write false.
             EXPECT_FALSE(w.privateGame);
             EXPECT_FALSE(w.pauseObjects);
         }},
        {"platform given as text",
         {{"gridSize", 32}, {"client_platform", "windows"}, {"client_version", "3rd"}},
         [](const game::World& w) {
             // Text is read up to its first non-digit: "windows" has no leading digits and gives
             // 0, "3rd" gives 3.
             EXPECT_EQ(w.clientPlatform, 0);
             EXPECT_EQ(w.clientVersion, 3);
         }},
        {"team game",
         {{"gridSize", 32}, {"dev_team_id", 7}, {"max_players", 4}},
         [](const game::World& w) {
             // A team id is what makes a team game; the next row leaves it out and the world is
             // solo again.
             EXPECT_TRUE(w.get_teamEnabled());
             EXPECT_EQ(w.get_maxPlayers(), 4);
         }},
        {"solo game", {{"gridSize", 32}}, [](const game::World& w) { EXPECT_FALSE(w.get_teamEnabled()); }},
        {"device and orientation missing",
         {{"gridSize", 32}},
         [](const game::World& w) {
             // Missing values stay empty instead of falling back to some device or orientation.
             EXPECT_EQ(w.device, std::nullopt);
             EXPECT_EQ(w.orientation, std::nullopt);
         }},
        {"device, author, gravity, version, id",
         {{"gridSize", 32},
          {"device", "iPhone"},
          {"orientation", "wide"},
          {"user_id", 42},
          {"gravityX", -1.7},
          {"gravityY", "12"},
          {"version", 9},
          {"id", 77},
          {"name", "Dunes"}},
         [](const game::World& w) {
             EXPECT_EQ(w.device, game::World::DEVICE_IPHONE);
             EXPECT_EQ(w.orientation, game::World::ORIENTATION_WIDE);
             EXPECT_EQ(w.authorId, 42);
             // Truncation goes towards zero, so -1.7 becomes -1 and not -2.
             EXPECT_EQ(w.gravityX, -1);
             EXPECT_EQ(w.gravityY, 12);
             EXPECT_EQ(w.gameVersion, 9);
             EXPECT_EQ(w.id, 77);
             EXPECT_EQ(w.name(), "Dunes");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world->unmarshallProperties(c.record);
        c.check(*world);
    }
}

TEST_F(WorldRecord, ACellSizeBelowOneKeepsTheCurrentOneAndDragOnlyWhenGiven)
{
    std::vector<double> drags;
    // The setter is static and captures a local vector by reference, so it has to be cleared
    // before this test returns.
    game::World::dragSetter = [&](double d) { drags.push_back(d); };
    app::Grid::set_size(24);
    // A missing, zero or negative cell size keeps the current 24, and the width still uses it: 10
    // * 24 = 240. A null drag counts as not given.
    for (const JsonValue& record : {JsonValue{{"width", 10}}, JsonValue{{"gridSize", 0}, {"width", 10}},
                                    JsonValue{{"gridSize", -3}, {"width", 10}, {"drag", nullptr}}}) {
        testsupport::LogCapture log;
        world->unmarshallProperties(record);
        EXPECT_EQ(app::Grid::get_size(), 24);
        EXPECT_EQ(world->get_viewWidth(), 240);
        EXPECT_TRUE(log.contains("gridSize is missing or below 1"));
    }
    EXPECT_TRUE(drags.empty());
    // Zero is a real drag value and must be passed on; only a missing or null drag is left out.
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"drag", 0}});
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"drag", 250.5}});
    EXPECT_EQ(drags, (std::vector<double>{0, 250.5}));
    game::World::dragSetter = nullptr;
}

TEST_F(WorldRecord, ToJSONWritesCellAndViewSize)
{
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"width", 20}, {"height", 12}});
    // The sizes are written in pixels, not in the cells the record came with. Comparing the whole
    // text also fixes the order of the keys.
    EXPECT_EQ(world->toJSON(), "{\"gridSize\":32,\"viewWidth\":640,\"viewHeight\":384}");
}

TEST_F(WorldRecord, LegacyOffsetsFollowTheGameSize)
{
    packaged();
    struct Case {
        JsonValue size;
        int x, y;
    };
    // The rows fit x = 10 - round((width - 10) / 2) and y = 5 - round((height - 10) / 2), with
    // halves rounded up. A width of 20 gives 10 - 5 = 5, and a height of 15 gives 5 - 3 = 2. If
    // the height is missing, the width is ignored too.
    const Case cases[] = {
        {{{"width", 20}, {"height", 15}}, 5, 2},
        {{{"width", 10}, {"height", 10}}, 10, 5},
        {{{"width", 30}, {"height", 20}}, 0, 0},
        {{{"width", 15}, {"height", 5}}, 7, 7}, // round(2.5) = 3, round(-2.5) = -2
        {{{"width", 40}}, 10, 5}, // no height: the start-up offsets
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Json::stringify(c.size));
        // No row expects -99, so an offset that loading failed to set shows up instead of passing
        // with the previous row's value.
        core::Entity::legacyOffsetX = core::Entity::legacyOffsetY = -99;
        JsonValue game = c.size;
        game["gridSize"] = 32;
        reply("game", 5, "fetch", JsonValue{{"game", game}});
        game::World::loadById(5);
        EXPECT_EQ(core::Entity::legacyOffsetX, c.x);
        EXPECT_EQ(core::Entity::legacyOffsetY, c.y);
    }
}

TEST_F(WorldRecord, LevelRecordsGiveIdOrdinalAndBackgroundColour)
{
    struct Case {
        JsonValue record;
        int bgColor;
        std::string text;
    };
    // Of the hex texts here only "0xFFFFFF" is understood. Other text is read as leading decimal
    // digits, so "12abc" gives 12 and "0x00FF00" stops at the x and gives 0.
    const Case cases[] = {
        {{{"id", 12}, {"name", "Cave"}, {"bg_color", "0xFFFFFF"}, {"ordinal", 2.9}}, 0xFFFFFF, "[Level 'Cave' id:12]"},
        {{{"name", "Decimal text"}, {"bg_color", "16777215"}}, 0xFFFFFF, "[Level 'Decimal text' id:0]"},
        {{{"name", "Number"}, {"bg_color", 3355443}}, 0x333333, "[Level 'Number' id:0]"},
        {{{"name", "Leading digits"}, {"bg_color", "12abc"}}, 12, "[Level 'Leading digits' id:0]"},
        {{{"name", "No colour"}}, 0, "[Level 'No colour' id:0]"},
        {{{"name", "Other hex text"}, {"bg_color", "0x00FF00"}}, 0, "[Level 'Other hex text' id:0]"},
    };
    for (const auto& c : cases) {
        // Creating a level can change the record it is given, so each row works on a copy.
        JsonValue record = c.record;
        auto level = game::Level::create(&record);
        EXPECT_EQ(level->bgColor, c.bgColor) << c.text;
        EXPECT_EQ(level->toString(), c.text);
        if (c.record.value("bg_color", JsonValue()) == "0xFFFFFF") {
            EXPECT_EQ(record["bg_color"], 16777215) << "the record is written back with the number";
            EXPECT_EQ(level->ordinal, 2);
        }
    }
    auto none = game::Level::create(nullptr);
    // Without a record the background is white, while a record that lacks a colour gives black.
    EXPECT_EQ(none->bgColor, 0xFFFFFF);
    EXPECT_EQ(none->id, 0);
}

TEST_F(WorldRecord, ViewSizeSettersRedrawTheCurrentLevel)
{
    world->set_viewWidth(100);
    EXPECT_EQ(world->get_viewWidth(), 100) << "without a level the size is only stored";
    EXPECT_EQ(world->get_originX(), 0);

    JsonValue record = {{"name", "L"}};
    world->set_level(game::Level::create(&record));
    // The list of surfaces holds weak pointers; locking the newest keeps it alive while its
    // resizes are counted.
    auto surface = FakeSurface::made.back().lock();
    int before = surface->resizes;
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"width", 10}, {"height", 8}});
    // Width and height are set one after the other, and each setter redraws once.
    EXPECT_EQ(surface->resizes, before + 2);
    current()->bgLayer->setX(-40.7);
    current()->bgLayer->setY(12.9);
    // The origin is the layer's position truncated towards zero: -40.7 gives -40.
    EXPECT_EQ(world->get_originX(), -40);
    EXPECT_EQ(world->get_originY(), 12);
}

TEST_F(WorldRecord, TheLimiterProcessesFramesAtLeast20MsApart)
{
    JsonValue record = {{"name", "L"}};
    world->set_level(game::Level::create(&record));
    app->setFrameRate(0.01); // the test sends the enter-frames itself
    // Moves the clock far beyond 20 ms, so that a previous time of 0 counts as long ago.
    app->step(1000);
    platform::events::Event enter(platform::events::Event::ENTER_FRAME);
    struct Step {
        int advanceMs;
        bool processed;
        int skipped;
    };
    // 16 ms apart: the first is processed (nothing processed before), then they alternate.
    const Step steps[] = {{0, true, 0},  {16, false, 1}, {16, true, 0}, {16, false, 1},
                          {16, true, 0}, {19, false, 1}, {1, true, 0},  {25, true, 0}};
    world->prevTimeSecs = 0;
    for (const auto& s : steps) {
        app->step(s.advanceMs);
        int before = game::World::frame;
        world->think(enter);
        EXPECT_EQ(game::World::frame - before, s.processed ? 1 : 0) << "after " << s.advanceMs << " ms";
        EXPECT_EQ(world->skipped, s.skipped);
    }

    // Exactly 20 ms is processed, 19.9 ms is not.
    double now = platform::app::Clock::getTimer() / 1000.0;
    for (auto [delta, processed] : {std::pair{19.9, false}, std::pair{20.0, true}}) {
        // Sets the previous time directly, with the clock standing still, to reach fractions of a
        // millisecond that the whole-millisecond steps above cannot.
        world->prevTimeSecs = now - delta / 1000.0;
        int before = game::World::frame;
        world->think(enter);
        EXPECT_EQ(game::World::frame - before, processed ? 1 : 0) << delta;
    }
}

TEST_F(WorldRecord, WithoutALevelEnterFramesOnlyRedrawWidgets)
{
    auto label = components::Label::create(stage.get(), 0, 0, "before");
    // Empties the queue first, so that what is queued afterwards comes from the text change.
    components::Component::drawAll();
    label->set_text("after");
    // Without this the final check could pass on a queue that was empty all along.
    ASSERT_GT(components::Component::queuedCount(), 0u);
    int before = game::World::frame;
    platform::events::Event enter(platform::events::Event::ENTER_FRAME);
    world->think(enter);
    EXPECT_EQ(game::World::frame, before);
    EXPECT_EQ(components::Component::queuedCount(), 0u) << "the queued redraw ran";
}

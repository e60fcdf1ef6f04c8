// Loading an entity class over HTTP from the service stand-in and from an exported game's package: the
// animation list, the sprite sheet with its path and cache buster, the enlargement of the picture, each half
// failing, one "complete" whatever the order, version checks and reloads.

#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "assets/Image.h"
#include "core/EntityClass.h"
#include "events/VersionCheckEvent.h"
#include "platform/display/BitmapData.h"
#include "server/RESTClient.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using core::EntityClass;
using core::EntityClassPtr;
using platform::display::BitmapData;
using platform::events::Event;
using platform::events::Listener;
using platform::runtime::Json;

namespace {

// These ids are also written out inside SHEET and in several records and URLs below, so a change
// here has to be made there too.
constexpr int GAME_ID = 98765;
constexpr int AUTHOR = 42;
constexpr int CLASS_ID = 1234;
const std::string SHEET = "/assets/users/42/user_42/game_98765/img_asset_1234.png";

// A 64 x 32 sheet: a red cell and a green cell, opaque.
std::string sheetPng()
{
    // The sheet is filled red first and the right half is then painted over. Columns 0 to 31 end
    // up red and 32 to 63 green, which is why later checks at x 10 and x 40 tell the two cells
    // apart.
    auto sheet = BitmapData::create(64, 32, true, 0xFFFF0000);
    sheet->fillRect({32, 0, 32, 32}, 0xFF00FF00);
    auto bytes = sheet->encodePNG({0, 0, 64, 32});
    // Built from an iterator range, because PNG data contains zero bytes and a C string
    // constructor would stop at the first one.
    return std::string(bytes.begin(), bytes.end());
}

class EntityClassLoadingTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        app::Grid::set_size(32);
        assets::AssetLoader::resetShared();
        world->id = GAME_ID;
        world->authorId = AUTHOR;
        // The sheet request is expected to carry this number as its query, v=3.
        world->gameVersion = 3;
        loadConfig(stand.baseURL());
    }
    void TearDown() override
    {
        // The shared loader is reset before and after a test, so its state does not pass from one
        // test to the next.
        assets::AssetLoader::resetShared();
        app::Grid::set_size(0);
        ServiceTest::TearDown();
    }
    EntityClassPtr makeClass(const std::string& record)
    {
        // The starting picture is one blue cell, a colour the sheet does not contain, so a
        // replaced picture can be told from a kept one.
        auto c = EntityClass::create(BitmapData::create(32, 32, true, 0xFF0000FF), 1);
        c->unmarshallFromJSON(Json::parse(record));
        // Added after the record is read, so the count covers what the test itself starts.
        c->addEventListener(Event::COMPLETE, completes);
        return c;
    }
    // Starts both halves, since "complete" waits for assets and behaviours together. The wait ends
    // as soon as the counter is above 0, so a second load in the same test must set it to 0 first
    // or this returns without waiting.
    bool load(EntityClass& c, bool force = false)
    {
        c.loadAssets(force);
        c.loadBehaviors();
        return stepUntil([&] { return completeCount > 0; });
    }
    size_t requestsTo(const std::string& path) const { return stand.requestsFor(path).size(); }

    servicetest::ServiceStandIn stand;
    int completeCount = 0;
    // The listener captures the fixture and works on its counter, so it must not be called after
    // the fixture is gone.
    Listener completes = Listener::function([this](Event&) { ++completeCount; });
};

TEST_F(EntityClassLoadingTest, SheetPathsByAuthor)
{
    auto c = makeClass(R"({"id": 1234})");
    // The folder after users is the first two digits of the author id, so 31337 gives 31. A
    // one-digit id gets a 1 in front: 7 gives 17 and 0 gives 10.
    struct Row {
        int author;
        const char* path;
    } rows[] = {
        {42, "/assets/users/42/user_42/game_98765/img_asset_1234.png"},
        {7, "/assets/users/17/user_7/game_98765/img_asset_1234.png"},
        {0, "/assets/users/10/user_0/game_98765/img_asset_1234.png"},
        {31337, "/assets/users/31/user_31337/game_98765/img_asset_1234.png"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.author);
        EXPECT_EQ(c->spriteSheetPath(r.author, GAME_ID), r.path);
    }
}

TEST_F(EntityClassLoadingTest, WithoutAnimationsTheSheetLoadsDirectly)
{
    stand.serveFile(SHEET, sheetPng());
    // Two columns at a grid size of 32 make a 64 wide picture, exactly the width of the sheet, so
    // nothing is cut or left empty.
    auto c = makeClass(R"({"id": 1234, "name": "Crate", "assets_count": 0, "cols": 2})");
    ASSERT_TRUE(load(*c));
    // An assets_count of 0 means there are no animations to ask for, so the sheet is the one thing
    // requested.
    EXPECT_EQ(requestsTo("/asset_image/animations_for_entity_class/1234"), 0u);
    auto sheetRequests = stand.requestsFor(SHEET);
    ASSERT_EQ(sheetRequests.size(), 1u);
    EXPECT_EQ(sheetRequests[0].query, "v=3");
    EXPECT_TRUE(c->get_loadInfo().complete);
    // The loader is dropped once the load is done.
    EXPECT_EQ(c->loader, nullptr);
    EXPECT_FALSE(c->dynamicRender);
    auto image = c->get_image();
    // Without animations the sheet becomes the picture itself and is not kept as a separate sprite
    // sheet.
    EXPECT_EQ(image->get_spriteSheet(), nullptr);
    EXPECT_EQ(image->bitmapData()->width(), 64);
    EXPECT_EQ(image->bitmapData()->getPixel32(40, 10), 0xFF00FF00u);
    EXPECT_EQ(image->bounds.width, 64);
    EXPECT_EQ(c->imageRect.width, 64);
    // The class now has a tile rectangle. A freshly made class has -1 here.
    EXPECT_EQ(c->rectangleIndex, 0);
}

TEST_F(EntityClassLoadingTest, ForcedLoadAsksForTheAnimationsAnyway)
{
    stand.serveFile(SHEET, sheetPng());
    auto c = makeClass(R"({"id": 1234, "assets_count": 0})");
    // The force flag overrides the assets_count of 0 that would otherwise skip this request. No
    // sprite was set on the stand for this class, and the load still completes.
    ASSERT_TRUE(load(*c, true));
    EXPECT_EQ(requestsTo("/asset_image/animations_for_entity_class/1234"), 1u);
}

TEST_F(EntityClassLoadingTest, AnimationsThenTheWholeSheet)
{
    stand.addGame(Json::parse(R"({"id": 98765, "user_id": 42})"));
    // The entries cover the ways an animation can be incomplete: no delay, an empty frame list, a
    // frame whose x is text, and no frame list at all.
    stand.setSprite(CLASS_ID, {R"({"animations": [
        {"name": "walk", "delay": 2, "offsets": [{"x": 0, "y": 0}, {"x": 1, "y": 0}]},
        {"name": "idle", "offsets": [{"x": 1, "y": 0}]},
        {"name": "empty", "delay": 9, "offsets": []},
        {"name": "broken", "offsets": [{"x": "a", "y": 0}, {"x": 0, "y": 0}]},
        {"name": "loose"}]})",
                               "", 1, GAME_ID});
    stand.serveFile(SHEET, sheetPng());
    testsupport::LogCapture logs;
    auto c = makeClass(R"({"id": 1234, "assets_count": 2})");
    ASSERT_TRUE(load(*c));
    auto image = c->get_image();
    // A missing delay becomes 5, as idle, broken and loose show. In broken just the faulty frame
    // is dropped, leaving 1 of 2, and animations without frames stay in the list.
    struct Row {
        const char* name;
        int delay;
        size_t frames;
    } rows[] = {{"walk", 2, 2}, {"idle", 5, 1}, {"empty", 9, 0}, {"broken", 5, 1}, {"loose", 5, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto anim = image->animationByName(r.name);
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->get_data()->get_delay(), r.delay);
        EXPECT_EQ(anim->get_data()->frameOffsets.size(), r.frames);
    }
    EXPECT_TRUE(logs.contains("has a frame without numeric x and y"));
    EXPECT_TRUE(logs.contains("animation 'loose' of"));
    // The count of 5 includes the two animations without frames.
    EXPECT_TRUE(logs.contains("this one has 5 animations, keep entire sprite sheet"));
    EXPECT_NE(image->get_spriteSheet(), nullptr);
    EXPECT_TRUE(c->dynamicRender);
}

TEST_F(EntityClassLoadingTest, PictureGrowsToTheClassFrame)
{
    stand.serveFile(SHEET, sheetPng());
    // The picture is sized by the class: 3 columns and 2 rows of 32 give 96 x 64. The 64 x 32
    // sheet lands in its top left corner.
    auto c = makeClass(R"({"id": 1234, "cols": 3, "rows": 2})");
    ASSERT_TRUE(load(*c));
    auto bitmap = c->get_image()->bitmapData();
    EXPECT_EQ(bitmap->width(), 96);
    EXPECT_EQ(bitmap->height(), 64);
    EXPECT_EQ(bitmap->getPixel32(10, 10), 0xFFFF0000u);
    EXPECT_EQ(bitmap->getPixel32(40, 10), 0xFF00FF00u);
    // Outside the loaded sheet the new picture stays transparent.
    EXPECT_EQ(bitmap->getPixel32(80, 10) >> 24, 0u);
    // The shift leaves the alpha byte alone. The point at x 80 is right of the sheet's 64 columns,
    // and y 50 is below its 32 rows.
    EXPECT_EQ(bitmap->getPixel32(10, 50) >> 24, 0u);

    // A sheet larger than the picture is cut to it.
    auto small = makeClass(R"({"id": 1234})");
    // The first class already raised the counter, so without this the next load would return
    // before its sheet arrived.
    completeCount = 0;
    ASSERT_TRUE(load(*small));
    // One row and one column give a 32 x 32 picture, so just the red cell is left of the sheet.
    EXPECT_EQ(small->get_image()->bitmapData()->width(), 32);
    EXPECT_EQ(small->get_image()->bitmapData()->getPixel32(10, 10), 0xFFFF0000u);
}

TEST_F(EntityClassLoadingTest, EachHalfFailing)
{
    stand.answer("/asset_image/animations_for_entity_class/1234", {500, std::nullopt});
    testsupport::LogCapture logs;
    auto c = makeClass(R"({"id": 1234, "name": "Ghost", "assets_count": 1})");
    // The later comparison is of the bitmap object itself, so it would notice a replacement even
    // with equal pixels.
    auto before = c->get_image()->bitmapData();
    ASSERT_TRUE(load(*c));
    EXPECT_EQ(logs.count("Error: unable to load animations for [1234] Ghost"), 1u);
    // A failed animation request ends the asset half at once: the sheet is not asked for, yet the
    // class completes.
    EXPECT_EQ(requestsTo(SHEET), 0u);
    EXPECT_EQ(c->get_image()->bitmapData(), before);

    // No sheet on the host: the picture stays, the class completes.
    auto d = makeClass(R"({"id": 1234, "name": "Blank"})");
    completeCount = 0;
    before = d->get_image()->bitmapData();
    ASSERT_TRUE(load(*d));
    EXPECT_TRUE(logs.contains("Error: unable to find loaded PNG data!"));
    EXPECT_EQ(d->get_image()->bitmapData(), before);
    EXPECT_TRUE(d->get_loadInfo().complete);
}

TEST_F(EntityClassLoadingTest, OversizedFrameIsRefused)
{
    stand.serveFile(SHEET, sheetPng());
    testsupport::LogCapture logs;
    // 200 columns of 32 would need a picture 6400 wide. The sheet is available, so the size alone
    // causes the refusal.
    auto c = makeClass(R"({"id": 1234, "cols": 200})");
    auto before = c->get_image()->bitmapData();
    ASSERT_TRUE(load(*c));
    EXPECT_TRUE(logs.contains("refused, default picture kept"));
    EXPECT_EQ(c->get_image()->bitmapData(), before);
}

TEST_F(EntityClassLoadingTest, OneCompleteInEitherOrder)
{
    stand.serveFile(SHEET, sheetPng());
    auto c = makeClass(R"({"id": 1234})");
    // The behaviours come first here, the reverse of load(). They must not announce "complete"
    // while the sheet is outstanding.
    c->loadBehaviors();
    EXPECT_EQ(completeCount, 0);
    c->loadAssets();
    ASSERT_TRUE(stepUntil([&] { return completeCount > 0; }));
    // Asking again after completion must stay silent. The steps that follow give a late second
    // event time to show up.
    c->checkLoadStatus();
    c->loadBehaviors();
    for (int i = 0; i < 5; ++i) app->step(16);
    EXPECT_EQ(completeCount, 1);
    // A reload of the sheet announces once more.
    c->loadAssets();
    // Compares with 1 instead of resetting the counter. Loading the assets again is enough, as the
    // behaviours still count as loaded.
    ASSERT_TRUE(stepUntil([&] { return completeCount > 1; }));
    EXPECT_EQ(completeCount, 2);
}

TEST_F(EntityClassLoadingTest, PackagedGameAnswersInsideTheCalls)
{
    app::Builder::bundled = true;
    // The probe exists to build the request address, so the packaged reply is filed under the same
    // URL the class will ask for.
    auto probe = server::RESTClient::create("asset_image", CLASS_ID);
    package.reply(probe->URL("animations_for_entity_class"),
                  R"({"animations": [{"name": "spin", "delay": 1, "offsets": [{"x": 0, "y": 0}, {"x": 1, "y": 0}]}]})");
    package.image(SHEET, sheetPng());
    package.install();
    auto c = makeClass(R"({"id": 1234, "assets_count": 1})");
    c->loadAssets();
    c->loadBehaviors();
    // There is no stepping before this check, so both replies have to arrive inside the two calls
    // above.
    EXPECT_EQ(completeCount, 1);
    EXPECT_EQ(stand.requestCount(), 0u);
    EXPECT_NE(c->get_image()->animationByName("spin"), nullptr);
    EXPECT_EQ(c->get_image()->bitmapData()->getPixel32(10, 10), 0xFFFF0000u);
    EXPECT_TRUE(c->dynamicRender);
}

TEST_F(EntityClassLoadingTest, VersionChecks)
{
    // The stand chooses the id, which is why the table is built after this call and the id is set
    // on the class by hand.
    int id = stand.addEntityClass(GAME_ID, Json::parse(R"({"name": "Tree", "version": 3})"));
    // Id 5555 was not added to the stand, so its check fails. A failed check answers "needs
    // update", whatever version the class holds.
    struct Row {
        const char* what;
        int classId;
        int version;
        bool needsUpdate;
    } rows[] = {
        {"same version", id, 3, false},
        {"other version", id, 2, true},
        {"failed check, version 3", 5555, 3, true},
        {"failed check, version 0", 5555, 0, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto c = makeClass("{}");
        c->set_id(r.classId);
        c->version = r.version;
        // Empty until the event arrives, so a false answer is not mistaken for no answer yet.
        std::optional<bool> answer;
        // The listener writes to a local of this loop pass, so the pass has to wait for the answer
        // before it ends. The cast relies on this event type carrying a VersionCheckEvent.
        c->addEventListener(events::VersionCheckEvent::VERSION_CHECK_COMPLETE,
                            [&](Event& e) { answer = static_cast<events::VersionCheckEvent&>(e).needsUpdate; });
        c->checkVersion();
        ASSERT_TRUE(stepUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, r.needsUpdate);
        EXPECT_EQ(c->versionRestClient, nullptr);
        // The check compares versions without adopting the one from the service.
        EXPECT_EQ(c->version, r.version);
    }
}

TEST_F(EntityClassLoadingTest, Reloads)
{
    int id = stand.addEntityClass(GAME_ID, Json::parse(R"({"name": "Reloaded", "version": 4, "moves": true,
        "persistence": "local"})"));
    // Each value checked after the reload differs from this record, so a reload that did nothing
    // could not pass.
    auto c = makeClass(R"({"name": "Stale", "version": 2, "persistence": "global"})");
    c->set_id(id);
    c->reload();
    // reload() leads to "complete" by itself, without the test starting either half of a load.
    ASSERT_TRUE(stepUntil([&] { return completeCount > 0; }));
    EXPECT_EQ(c->get_name(), "Reloaded");
    EXPECT_EQ(c->version, 4);
    EXPECT_TRUE(c->get_moves());
    EXPECT_EQ(c->persistence, EntityClass::PERSIST_LOCAL);
    EXPECT_EQ(c->reloadRestClient, nullptr);

    // Failed, or without a class record: nothing changes, the waiting window still hears "complete".
    struct Row {
        const char* what;
        int status;
        const char* body;
    } rows[] = {{"server error", 500, R"({"errors": {}})"},
                {"no record", 200, R"({"other": 1})"},
                {"record not an object", 200, R"({"entity_class": 7})"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Replaces the reply for the same id that loaded correctly above, so the class has good
        // values to lose.
        stand.answer("/entity_class/fetch/" + std::to_string(id), {r.status, std::string(r.body)});
        testsupport::LogCapture logs;
        // Earlier passes have already raised the counter, so each wait is for one more than the
        // count at this point.
        int before = completeCount;
        c->reload();
        ASSERT_TRUE(stepUntil([&] { return completeCount > before; }));
        EXPECT_EQ(c->get_name(), "Reloaded");
        EXPECT_EQ(c->get_id(), id);
        EXPECT_EQ(c->version, 4);
        EXPECT_EQ(c->persistence, EntityClass::PERSIST_LOCAL);
        // The capture is made anew for each row, so a message from an earlier failure cannot
        // satisfy this check.
        EXPECT_TRUE(logs.contains("the class is kept as it was"));
    }
}

} // namespace

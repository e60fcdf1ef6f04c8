// The sprite files: what the stand-in receives from Image.save, the versions it answers, the version check,
// and the saved files read back into an image with the sheet and animation classes.

#include "SheetHelpers.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "assets/Image.h"
#include "core/Perms.h"
#include "events/VersionCheckEvent.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <fstream>

using assets::Animation;
using assets::Image;
using assets::ImagePtr;
using assets::SpriteSheet;
using assettest::sameRegion;
using platform::display::BitmapData;
using platform::display::BitmapDataPtr;
using platform::events::Event;
using platform::events::Listener;
using platform::geom::Point;
using platform::runtime::Json;
using server::RESTClientEvent;

namespace {

constexpr int CLASS_ID = 12;
constexpr int GAME_ID = 42;
constexpr int AUTHOR = 7;

// Reads back a form body with a single field. The text before the first '=' must be `name`, and
// the rest is percent-decoded, so "%7B%22" becomes {" again. A '+' is kept as it is and not turned
// into a space.
std::string decodeForm(const std::string& body, const std::string& name)
{
    auto eq = body.find('=');
    EXPECT_EQ(body.substr(0, eq), name);
    std::string value = body.substr(eq + 1), out;
    for (size_t i = 0; i < value.size(); ++i) {
        // The bound makes sure two digits follow the '%'. A cut-off "%4" at the end is copied as
        // plain text.
        if (value[i] == '%' && i + 2 < value.size()) {
            out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
            // Skips the two digits, and the loop's own increment passes the '%'.
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

BitmapDataPtr decodePng(const std::string& bytes)
{
    return BitmapData::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A frame with a shape that tells frames apart by eye: a square moving right, tinted per animation.
BitmapDataPtr drawnFrame(uint32_t tint, int step)
{
    // The square starts at x = 4 + step * 6, so step 3 covers 22 to 31 and just fits the 32
    // pixels, while step 4 would run off the edge. The panel drawn next leaves a clear border of
    // two pixels at the left and top, which the bounds check on the loaded sprite relies on.
    auto frame = BitmapData::create(32, 32, true, 0);
    frame->fillRect({2, 2, 28, 28}, 0x40000000u | (tint & 0xFFFFFF));
    frame->fillRect({double(4 + step * 6), 10, 10, 12}, tint);
    frame->fillRect({double(4 + step * 6), 24, 10, 3}, 0xFF202020);
    return frame;
}

class SpriteFilesTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        app::Grid::set_size(32);
        // Both values are needed: saving is refused while `initialized` is false, whatever `perms`
        // holds.
        core::Perms::perms = core::Perms::PERM_SAVE;
        core::Perms::initialized = true;
        assets::AssetLoader::resetShared();
        ann = stand.addUser("ann", "ann@example.com", "pw");
        stand.addGame(Json::parse(R"({"id":42,"name":"Marrowdune","user_id":7,"version":3})"));
        stand.addEntityClass(GAME_ID, Json::parse(R"({"id":12,"name":"Hero"})"));
        world->id = GAME_ID;
        world->authorId = AUTHOR;
        // The game version becomes the "v=3" in the picture's read request.
        world->gameVersion = 3;
        world->user->authToken = ann.token;
        loadConfig(stand.baseURL());
    }
    void TearDown() override
    {
        // Puts the permissions back to the unset state, so a later test does not inherit the right
        // to save.
        core::Perms::perms = -1;
        core::Perms::initialized = false;
        app::Grid::set_size(0);
        assets::AssetLoader::resetShared();
        ServiceTest::TearDown();
    }
    // Saves and steps until both replies are back (or, with `expected` requests, until that many arrived).
    std::vector<std::string> save(Image& image, size_t expected)
    {
        std::vector<std::string> events;
        // One listener object is kept for both event types, so the same object can be handed to
        // removeEventListener below.
        auto record = Listener::function([&](Event& e) { events.push_back(e.type()); });
        image.addEventListener(RESTClientEvent::SUCCESS, record);
        image.addEventListener(RESTClientEvent::FAILURE, record);
        image.save();
        // EXPECT is used because the ASSERT macros need a function that returns void. On a timeout
        // the events gathered so far are still returned.
        EXPECT_TRUE(stepUntil([&] { return events.size() >= expected; }));
        // A few more frames let an unexpected extra reply arrive and show up in the returned list.
        for (int i = 0; i < 3; ++i) app->step(16);
        // The listener writes to the local `events` by reference, so it must be gone before this
        // function returns. An event arriving later would otherwise write to a destroyed vector.
        image.removeEventListener(RESTClientEvent::SUCCESS, record);
        image.removeEventListener(RESTClientEvent::FAILURE, record);
        return events;
    }

    servicetest::ServiceStandIn stand;
    servicetest::ServiceStandIn::Account ann;
};

// One save makes two requests, the animation record as a form field and the picture as raw PNG
// bytes. Each reply carries a new version, so the sprite goes from 0 to 1 to 2.
TEST_F(SpriteFilesTest, SaveSendsTheRecordAndThePicture)
{
    testsupport::LogCapture logs;
    auto image = Image::create(assettest::pattern(32, 32, 4));
    image->entityClassId = CLASS_ID;
    auto walk = Animation::create("walk", 5);
    walk->get_data()->frameOffsets = {Point(1, 0), Point(0, 1)};
    image->insertAnimation(walk);
    // The picture's reply waits for the record's, so the versions come in a known order.
    stand.hold("/asset_image/update_png/12");
    std::vector<int> versions;
    // The version is copied inside the listener, which proves that the image is already updated
    // when a listener hears of the success.
    image->addEventListener(RESTClientEvent::SUCCESS,
                            Listener::function([&](Event&) { versions.push_back(image->version); }));
    image->save();
    ASSERT_TRUE(stepUntil([&] { return versions.size() == 1; }));
    stand.release("/asset_image/update_png/12");
    ASSERT_TRUE(stepUntil([&] { return versions.size() == 2; }));
    EXPECT_EQ(versions, (std::vector<int>{1, 2})) << "each reply's version, taken before the event is passed on";

    // The record is compared as text, so the order of the keys counts as well as their values.
    const std::string record = R"({"animations":[{"delay":5,"offsets":[{"x":1,"y":0},{"x":0,"y":1}],"name":"walk"}]})";
    auto data = stand.requestsFor("/asset_image/update_data/12");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].method, "POST");
    EXPECT_EQ(data[0].query, "auth_token=" + ann.token);
    EXPECT_EQ(data[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(decodeForm(data[0].body, "asset_image"), record);

    auto png = stand.requestsFor("/asset_image/update_png/12");
    ASSERT_EQ(png.size(), 1u);
    EXPECT_EQ(png[0].method, "POST");
    EXPECT_EQ(png[0].query, "asset_image[game_id]=42&auth_token=" + ann.token);
    EXPECT_EQ(png[0].contentType, "application/octet-stream");
    auto sent = decodePng(png[0].body);
    ASSERT_NE(sent, nullptr);
    // The picture is compared after decoding, so the test does not depend on how the PNG was
    // compressed.
    EXPECT_TRUE(sameRegion(*sent, 0, 0, *image->bitmapData(), 0, 0, 32, 32)) << "no sheet: the image's own bitmap";
    EXPECT_EQ(sent->width(), 32);

    EXPECT_EQ(stand.sprite(CLASS_ID)->animations, record);
    EXPECT_EQ(stand.sprite(CLASS_ID)->version, 2);
    EXPECT_TRUE(logs.contains("save animation data:" + record + "for entityClassId:12"));
    EXPECT_TRUE(logs.contains("save PNG bitmapData w:32"));
    EXPECT_TRUE(logs.contains("New sprite version:"));
    // The token travels in the query of both requests, so the logged lines must leave it out.
    EXPECT_FALSE(logs.contains(ann.token));
}

// The picture is sent in each of these states, and the record depends on the state. `animDeleted`
// tells an image that lost its last animation, whose stored record must be emptied, from one that
// never had any.
TEST_F(SpriteFilesTest, WhatASaveSendsInEachState)
{
    struct Case {
        const char* name;
        int classId;
        bool animation;
        bool deleted;
        std::vector<std::string> paths;
        const char* logged;
    };
    const Case cases[] = {
        {"never had animations", CLASS_ID, false, false, {"/asset_image/update_png/12"}, "no animation data to save"},
        {"last animation deleted",
         CLASS_ID,
         false,
         true,
         {"/asset_image/update_data/12", "/asset_image/update_png/12"},
         "save animation data:{\"animations\":[]}"},
        {"no class id yet",
         0,
         true,
         false,
         {"/asset_image/update_png"},
         "[ERROR] unable to save animations yet - no entity class id. mark dirty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand.clearRequests();
        testsupport::LogCapture logs;
        auto image = Image::create(assettest::pattern(32, 32, 1));
        image->entityClassId = c.classId;
        if (c.animation) image->insertAnimation(Animation::create("walk"));
        image->animDeleted = c.deleted;
        // The number of expected paths is also the number of replies to wait for.
        save(*image, c.paths.size());
        std::vector<std::string> paths;
        for (const auto& r : stand.requests()) paths.push_back(r.path);
        // The two requests may arrive in either order. The paths in the table are written in
        // sorted order to match.
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, c.paths);
        EXPECT_TRUE(logs.contains(c.logged));
        EXPECT_FALSE(image->dirty) << "every save ends with the mark cleared";
    }
    // The empty record comes from the second row. The third row has no class id and sends no
    // record, so it leaves this one in place.
    EXPECT_EQ(stand.sprite(CLASS_ID)->animations, R"({"animations":[]})");
}

TEST_F(SpriteFilesTest, WithoutTheSaveRightNothingIsSent)
{
    // The rows are permissions that were not loaded, loaded ones without the save right, and the
    // unset value. As -1 has all its bits set, a bare mask test would accept it, so it needs a
    // check of its own.
    for (auto [initialized, perms] : {std::pair{false, 3}, std::pair{true, 2}, std::pair{true, -1}}) {
        core::Perms::initialized = initialized;
        core::Perms::perms = perms;
        testsupport::LogCapture logs;
        auto image = Image::create(assettest::pattern(32, 32, 1));
        image->entityClassId = CLASS_ID;
        image->insertAnimation(Animation::create("walk"));
        image->save();
        // Requests go out while frames are stepped, so some frames must pass before a count of
        // zero proves anything.
        for (int i = 0; i < 5; ++i) app->step(16);
        EXPECT_EQ(stand.requestCount(), 0u);
        EXPECT_TRUE(logs.contains("no permission to update images, skipping..."));
    }
}

TEST_F(SpriteFilesTest, AFailedSaveLeavesTheVersion)
{
    stand.answer("/asset_image/update_png/12", servicetest::Forced{500, std::nullopt});
    auto image = Image::create(assettest::pattern(32, 32, 1));
    image->entityClassId = CLASS_ID;
    image->version = 4;
    // An image without animations sends just its picture, so a single reply is expected.
    auto events = save(*image, 1);
    EXPECT_EQ(events, std::vector<std::string>{"RESTClientFailure"});
    EXPECT_EQ(image->version, 4);
}

// An update is needed when the two versions differ, not just when the service has the higher one.
// A failed or unreadable answer counts as 0, so local 7 needs an update and local 0 does not.
TEST_F(SpriteFilesTest, VersionCheck)
{
    struct Case {
        const char* name;
        std::optional<servicetest::Forced> forced;
        int local;
        bool needsUpdate;
    };
    const Case cases[] = {{"same", std::nullopt, 7, false},
                          {"stale", std::nullopt, 3, true},
                          {"failure reads as 0", servicetest::Forced{500, std::nullopt}, 7, true},
                          {"failure against 0", servicetest::Forced{500, std::nullopt}, 0, false},
                          {"not a number", servicetest::Forced{200, R"({"v":7})"}, 7, true}};
    stand.setSprite(CLASS_ID, {"", "", 7, GAME_ID});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows without a forced answer must get the stored version 7, so the answer of the row
        // before is removed.
        stand.clearForced();
        if (c.forced) stand.answer("/asset_image/version/12", *c.forced);
        testsupport::LogCapture logs;
        auto image = Image::create(assettest::pattern(4, 4, 1));
        image->entityClassId = CLASS_ID;
        image->version = c.local;
        // Empty means that no event has come yet, which a plain false could not tell apart from
        // "no update needed".
        std::optional<bool> answer;
        image->addEventListener(events::VersionCheckEvent::VERSION_CHECK_COMPLETE, Listener::function([&](Event& e) {
                                    answer = static_cast<events::VersionCheckEvent&>(e).needsUpdate;
                                }));
        image->checkVersion();
        ASSERT_TRUE(stepUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.needsUpdate);
        // The check reports and changes nothing: the local version stays, and the client made for
        // the request has been let go.
        EXPECT_EQ(image->version, c.local);
        EXPECT_EQ(image->versionRestClient, nullptr);
        EXPECT_TRUE(logs.contains("Checking sprite 12 to see if version is stale:" + std::to_string(c.local)));
        EXPECT_TRUE(logs.contains("Sprite version check complete. old: " + std::to_string(c.local) + " new:"));
    }
}

// The fixture sprite: walk (3 frames) and Idle (2 frames) over a drawn default frame, joined as the drawing
// window leaves it before a save.
ImagePtr fixtureSprite(std::map<std::string, std::vector<BitmapDataPtr>>& frames)
{
    // `frames` is filled for the caller, who later compares the loaded frames with it. The map is
    // sorted by name, and "Idle" comes before "walk" because capitals sort first, so this is also
    // the order in which the animations are inserted.
    auto image = Image::create(drawnFrame(0xFF808080, 0));
    image->entityClassId = CLASS_ID;
    frames["walk"] = {drawnFrame(0xFF2E86DE, 0), drawnFrame(0xFF2E86DE, 1), drawnFrame(0xFF2E86DE, 2)};
    frames["Idle"] = {drawnFrame(0xFFE67E22, 1), drawnFrame(0xFFE67E22, 3)};
    for (const auto& [name, list] : frames) {
        auto animation = Animation::create(name, name == "walk" ? 4 : 8);
        // One offset per frame gives the animation its frame count, which must match the number of
        // bitmaps put into the sheet below.
        animation->get_data()->frameOffsets.resize(list.size());
        image->insertAnimation(animation);
    }
    image->generateSpriteSheet();
    auto sheet = image->get_spriteSheet();
    for (const auto& [name, list] : frames)
        for (const auto& f : list) sheet->animationFrames[name].push_back(f->clone());
    // The frames were put into the sheet's map directly, so the mark is cleared by hand before
    // join draws the atlas. The sheet got clones, which keeps the bitmaps in `frames` independent
    // of it.
    sheet->joined = false;
    sheet->join(*image);
    return image;
}

// Guards the layout of the atlas. The default frame, two Idle frames and three walk frames make
// six cells of 32 pixels, which fill three columns and two rows, or 96 by 64.
TEST_F(SpriteFilesTest, TheSavedAtlasMatchesItsReference)
{
    testsupport::LogCapture quiet;
    std::map<std::string, std::vector<BitmapDataPtr>> frames;
    auto image = fixtureSprite(frames);
    save(*image, 2);
    auto sprite = stand.sprite(CLASS_ID);
    ASSERT_TRUE(sprite.has_value());
    auto sent = decodePng(sprite->png);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->width(), 96);
    EXPECT_EQ(sent->height(), 64);

    const std::string reference = std::string(QUARVEL_FIXTURES) + "/assets/sprite-atlas.png";
    const char* update = std::getenv("QUARVEL_UPDATE_GOLDEN");
    // With the variable set to 1 the uploaded bytes become the new reference and the test returns
    // without comparing, so the written picture has to be looked at by hand.
    if (update && std::string(update) == "1") {
        std::ofstream(reference, std::ios::binary).write(sprite->png.data(), std::streamsize(sprite->png.size()));
        return;
    }
    std::ifstream in(reference, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << reference;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto expected = decodePng(bytes);
    ASSERT_NE(expected, nullptr);
    // The sizes are asserted first because sameRegion reads the whole 96 by 64 area from both
    // pictures.
    ASSERT_EQ(expected->width(), 96);
    ASSERT_EQ(expected->height(), 64);
    EXPECT_TRUE(sameRegion(*sent, 0, 0, *expected, 0, 0, 96, 64));
}

// Checks the full round trip: save, read the record and the picture back from the service, rebuild
// the image and split its sheet. Each frame must then equal the bitmap it was drawn from.
TEST_F(SpriteFilesTest, SavedFilesReadBackFrameForFrame)
{
    testsupport::LogCapture quiet;
    std::map<std::string, std::vector<BitmapDataPtr>> frames;
    auto saved = fixtureSprite(frames);
    save(*saved, 2);

    // The reading steps: the animation records, then the picture at its read path through the image queue.
    auto client = server::RESTClient::create("asset_image", CLASS_ID);
    std::optional<Json::Value> reply;
    client->addEventListener(RESTClientEvent::SUCCESS,
                             Listener::function([&](Event& e) { reply = static_cast<RESTClientEvent&>(e).response; }));
    client->invoke("animations_for_entity_class");
    ASSERT_TRUE(stepUntil([&] { return reply.has_value(); }));

    // The starting picture is solid black, so pixels that the copy below fails to replace would
    // differ from the saved ones.
    auto loaded = Image::create(BitmapData::create(32, 32, true, 0xFF000000));
    loaded->entityClassId = CLASS_ID;
    for (const auto& entry : (*reply)["animations"]) {
        auto animation = Animation::create(entry["name"], entry["delay"]);
        for (const auto& offset : entry["offsets"])
            animation->get_data()->frameOffsets.emplace_back(double(offset["x"]), double(offset["y"]));
        loaded->insertAnimation(animation);
    }
    auto loader = assets::AssetLoader::create();
    // The loader puts this version into the address as "v=3", which is checked once the picture
    // has arrived.
    loader->assetVersion = world->gameVersion;
    const std::string path = "/assets/users/17/user_7/game_42/img_asset_12.png";
    loader->enqueue(path, std::string("png_asset"));
    bool done = false;
    // The listener is added before load(), so the event cannot be missed.
    loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, Listener::function([&](Event&) { done = true; }));
    loader->load();
    ASSERT_TRUE(stepUntil([&] { return done; }));
    EXPECT_EQ(stand.requestsFor(path).back().query, "v=3");
    ASSERT_TRUE(loader->hasBitmapData("png_asset"));
    auto picture = loader->getBitmapData("png_asset");
    // The target is 32 by 32, so this takes the top left cell of the atlas, which holds the
    // default frame.
    loaded->bitmapData()->copyPixels(*picture, loaded->bitmapData()->rect(), Point(0, 0));
    loaded->set_spriteSheet(SpriteSheet::fromLoadedData(*loaded, *picture));
    // The bounds come from the pixels, so they are worked out after the copy. The panel of
    // drawnFrame starts at (2, 2) and measures 28 by 28, and the square and bar lie inside it.
    loaded->cacheBounds();

    EXPECT_TRUE(sameRegion(*loaded->bitmapData(), 0, 0, *saved->bitmapData(), 0, 0, 32, 32));
    EXPECT_EQ(loaded->bounds, platform::geom::Rectangle(2, 2, 28, 28));
    EXPECT_EQ(loaded->animationByName("walk")->get_data()->get_delay(), 4);
    EXPECT_EQ(loaded->animationByName("Idle")->get_data()->get_delay(), 8);
    auto sheet = loaded->get_spriteSheet();
    // The picture alone has no names or frame counts. split gets the image as well, whose
    // animations were rebuilt from the record above.
    sheet->split(*loaded);
    for (const auto& [name, list] : frames) {
        // The counts must match before the frames are compared by index, or a short list would be
        // read past its end.
        ASSERT_EQ(sheet->animationFrames[name].size(), list.size()) << name;
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(sameRegion(*sheet->animationFrames[name][i], 0, 0, *list[i], 0, 0, 32, 32)) << name << i;
    }
}

} // namespace

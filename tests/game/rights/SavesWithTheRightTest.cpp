#include "../GameFixture.h"
#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "core/Perms.h"
#include "logic/hud/Label.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Renderer.h"
#include "platform/text/BitmapFont.h"
#include "server/RESTClientEvent.h"
#include "support/GoldenImage.h"
#include "support/service/ServiceStandIn.h"

#include <fstream>
#include <sstream>

// Writes that need the save right; the right is received once and kept for the rest of this process.

using namespace gametest;

namespace {

class SavesWithTheRight : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        JsonValue right = {{"perms", 3}};
        core::Perms::handlePerms(&right);
        package.file(app::Config::FILE, servicetest::configText(service.baseURL()));
        package.install();
        app::Config::create()->load();
        auto account = service.addUser("maker", "maker@example.test", "secret");
        // Requests carry this token, and the game below is registered under the same account, so
        // the world acts as its owner.
        world->user->authToken = account.token;
        world->id = service.addGame(JsonValue{{"name", "Saved"}, {"user_id", account.id}});
    }
    servicetest::ServiceStandIn service;
};

// Cuts the query at the token, whose value is not known in advance, so the rest can be compared as
// text: "a=1&auth_token=x" becomes "a=1". Whatever follows the token is lost too, so it has to
// come last. A query without a token comes back unchanged.
std::string queryWithoutToken(const std::string& query)
{
    auto at = query.find("&auth_token=");
    return at == std::string::npos ? query : query.substr(0, at);
}

} // namespace

TEST_F(SavesWithTheRight, ANewLevelIsCreatedThenUpdatedUnderTheIdTheServiceGave)
{
    JsonValue record = {{"name", "New Level"}, {"bg_color", "0xFFFFFF"}};
    auto level = game::Level::create(&record);
    testsupport::LogCapture log;
    level->save();
    // The record has no id, so the level starts at 0 and is saved as new; the id arrives later
    // with the reply.
    ASSERT_TRUE(stepUntil([&] { return level->id > 0; }));
    auto created = service.requestsFor("/level/new");
    ASSERT_EQ(created.size(), 1u);
    // The colour goes out as the decimal number although the record gave hex text, and the space
    // in the name is escaped.
    EXPECT_EQ(queryWithoutToken(created[0].query), "level[game_id]=" + std::to_string(world->id) +
                                                       "&level[bg_color]=16777215&level[name]=New%20Level"
                                                       "&level[ordinal]=0");
    EXPECT_TRUE(log.hasMessage("got a new level id assigned:" + std::to_string(level->id)));

    int id = level->id;
    // With an id set, the same call now goes to the update path instead of creating a second
    // level.
    level->setName("Renamed");
    level->save();
    ASSERT_TRUE(stepUntil([&] { return !service.requestsFor("/level/update/" + std::to_string(id)).empty(); }));
    // The request being recorded does not mean the reply is in. Without this wait, the log check
    // below could pass too early.
    EXPECT_TRUE(stepUntil([&] { return platform::net::HttpWorker::instance().activeTransfers() == 0; }));
    EXPECT_FALSE(log.contains("got a bad id from server save"));
    EXPECT_EQ(level->id, id);
}

TEST_F(SavesWithTheRight, AFailedLevelSaveIsLoggedAndKeepsTheLevelNew)
{
    servicetest::Forced refused;
    refused.status = 500;
    refused.body = "{\"errors\":{\"name\":[\"taken\"]}}";
    service.answer("/level/new", refused);
    JsonValue record = {{"name", "Refused"}};
    auto level = game::Level::create(&record);
    testsupport::LogCapture log;
    level->save();
    ASSERT_TRUE(stepUntil([&] { return log.contains("level save failed"); }));
    // An id of 0 still marks the level as new, so a later save would try to create it again.
    EXPECT_EQ(level->id, 0);
}

TEST_F(SavesWithTheRight, ScreenshotRefusalsAndTheUploadThatIsPassedOn)
{
    testsupport::LogCapture log;
    app::Builder::mode = app::Builder::BUILD_MODE;
    // The save right is already held, so this refusal comes from the mode alone, and the next one
    // from the missing level.
    world->screenShot();
    EXPECT_TRUE(log.hasMessage("cannot grab screenshot in build mode"));
    app::Builder::mode = app::Builder::PLAY_MODE;
    world->screenShot();
    EXPECT_TRUE(log.hasMessage("can't take screen shot without stage && level"));
    EXPECT_TRUE(service.requestsFor("/game/update_screenshot/*").empty());

    app::Builder::bundled = false;
    JsonValue record = {{"id", 0}, {"name", "Shot"}, {"bg_color", 0x3366CC}};
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"id", world->id}, {"width", 20}, {"height", 10}});
    world->set_level(game::Level::create(&record));
    // The world passes the upload's outcome on under the client's own event types; collecting them
    // shows which came and how often.
    std::vector<std::string> passedOn;
    world->addEventListener(server::RESTClientEvent::SUCCESS,
                            [&](platform::events::Event& e) { passedOn.push_back(e.type()); });
    world->addEventListener(server::RESTClientEvent::FAILURE,
                            [&](platform::events::Event& e) { passedOn.push_back(e.type()); });
    world->screenShot();
    ASSERT_TRUE(stepUntil([&] { return passedOn.size() == 1; }));
    EXPECT_EQ(passedOn[0], server::RESTClientEvent::SUCCESS);
    EXPECT_TRUE(log.hasMessage("screenshot uploaded"));
    auto uploads = service.requestsFor("/game/update_screenshot/" + std::to_string(world->id));
    ASSERT_EQ(uploads.size(), 1u);
    // The request body is the encoded picture itself, so it can be decoded without unpacking.
    auto picture =
        platform::display::BitmapData::decode(std::vector<uint8_t>(uploads[0].body.begin(), uploads[0].body.end()));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 300);
    EXPECT_EQ(picture->height(), 300);
    // A 640 x 320 view is scaled by 300 / 320: its left 300 x 300 pixels of the background fill the picture.
    EXPECT_EQ(picture->getPixel32(150, 150) & 0xFFFFFF, 0x3366CCu);

    servicetest::Forced refused;
    refused.status = 500;
    refused.body = "{}";
    service.answer("/game/update_screenshot/*", refused);
    // The first upload left its success line in the log, which would break the check that this one
    // logs none.
    log.clear();
    world->screenShot();
    // The list still holds the earlier success, so the failure is the second entry.
    ASSERT_TRUE(stepUntil([&] { return passedOn.size() == 2; }));
    EXPECT_EQ(passedOn[1], server::RESTClientEvent::FAILURE);
    EXPECT_FALSE(log.hasMessage("screenshot uploaded"));
    EXPECT_TRUE(log.contains("screenshot upload failed"));
}

TEST_F(SavesWithTheRight, TheScreenshotShowsTheHudLabelsAndPutsThemBack)
{
    // Reads in binary mode, because the same helper loads the PNG as well as the XML.
    auto readFile = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string fonts = std::string(QUARVEL_FIXTURES) + "/../../src/platform/text/fonts/din_ui/din_ui";
    const std::string png = readFile(fonts + ".png");
    auto page = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    // The font is entered under its name before the label asks for it by that name.
    components::BitmapLabel::fontCache()["din_ui"] =
        platform::text::BitmapFont::fromAngelCode(page, readFile(fonts + ".xml"));

    app::Builder::bundled = false;
    world->unmarshallProperties(JsonValue{{"gridSize", 32}, {"id", world->id}, {"width", 20}, {"height", 10}});
    JsonValue record = {{"id", 0}, {"name", "Shot"}, {"bg_color", 0x000000}};
    auto level = world->set_level(game::Level::create(&record));
    auto other = platform::display::Sprite::create();
    // A second child, added first, so that finding the label at the back of the list proves it
    // returned on top.
    level->uiLayer->addChild(other);
    auto label = components::BitmapLabel::create(level->uiLayer.get(), 40, 40, "SCORE 10");
    label->set_fontName("din_ui");
    label->set_color(0xFFFFFF);
    label->set_size(1.5);
    // Runs the queued redraw, so the label has its letters and final size before the picture is
    // taken.
    components::Component::drawAll();
    // The label is made directly, not by a logic::hud::Label, so it has to be put in the cache by
    // hand.
    logic::hud::Label::bmLabelCache.push_back(label);

    std::vector<std::string> passedOn;
    world->addEventListener(server::RESTClientEvent::SUCCESS,
                            [&](platform::events::Event& e) { passedOn.push_back(e.type()); });
    testsupport::LogCapture log;
    world->screenShot();
    ASSERT_TRUE(stepUntil([&] { return passedOn.size() == 1; }));
    EXPECT_TRUE(log.hasMessage("remove label " + label->toString()));
    auto uploads = service.requestsFor("/game/update_screenshot/" + std::to_string(world->id));
    ASSERT_EQ(uploads.size(), 1u);
    auto picture =
        platform::display::BitmapData::decode(std::vector<uint8_t>(uploads[0].body.begin(), uploads[0].body.end()));
    ASSERT_NE(picture, nullptr);
    // The label's letters, white on the black level, scaled by 300 / 320 like the rest of the view.
    int lit = 0, elsewhere = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            bool white = (picture->getPixel32(x, y) & 0xFFFFFF) == 0xFFFFFF;
            // The label's corner at 40 scales to 40 * 300 / 320 = 37.5, so the box starts at 37.
            // Its unscaled width and height make the box slightly larger than the scaled text,
            // which leaves room for the rounding.
            bool inLabel = x >= 37 && y >= 37 && x < 37 + int(label->width()) && y < 37 + int(label->height());
            (inLabel ? lit : elsewhere) += white ? 1 : 0;
        }
    EXPECT_GT(lit, 20) << "the label's text is in the picture";
    EXPECT_EQ(elsewhere, 0);
    // The picture as the service received it.
    auto shown = platform::display::Stage::create(300, 300);
    // The decoded picture is put on a stage of its own size, so the comparison with the stored
    // image involves no further scaling.
    shown->addChild(platform::display::Bitmap::create(picture));
    platform::display::Renderer renderer;
    testsupport::expectGolden(renderer, *shown, 300, 300, std::string(QUARVEL_FIXTURES) + "/game/screenshot.png");

    // Back on its layer, on top, and still shown.
    EXPECT_EQ(label->parent(), level->uiLayer.get());
    EXPECT_EQ(level->uiLayer->children().back(), label);
    EXPECT_TRUE(label->visible());
    // Both caches outlive the test, so the label and font are taken out for whatever runs next in
    // this process.
    logic::hud::Label::bmLabelCache.clear();
    components::BitmapLabel::fontCache().erase("din_ui");
}

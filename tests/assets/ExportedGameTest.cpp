// An exported game, signed out, with a package the test writes: the replies of the rows on the road of playing,
// the sprite sheets, a sound, a music file and the kit font. Everything answers from the package (inside the
// calls that ask; the music a frame later) and the stand-in sees no request; a reply missing from the package
// sends exactly its own request.

#include "SheetHelpers.h"
#include "SoundFixtures.h"
#include "assets/AssetLoader.h"
#include "assets/BitmapFontSource.h"
#include "assets/SoundLibrary.h"
#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/Style.h"
#include "events/AudioEvent.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using assets::AssetLoader;
using assets::SoundLibrary;
using assets::SoundState;
using assets::SoundType;
using platform::events::Event;
using platform::events::Listener;
using platform::runtime::Json;
using server::RESTClient;
using server::RESTClientEvent;
using servicetest::PackageWriter;

namespace {

// One packaged service reply: the client that asks for it and the reply's text.
struct Row {
    const char* controller;
    int id;
    const char* action;
    const char* path; // as the network request would carry it
    const char* reply;
};
// The path is built as controller, action, id: game, fetch and 42 give /game/fetch/42. The tests
// compare the reply text with what Json::stringify makes of the response, so a new row must be
// written the way stringify prints it, without spaces between the parts.
const Row ROWS[] = {
    {"game", 42, "fetch", "/game/fetch/42", R"({"game":{"name":"Marrowdune","width":960,"height":640}})"},
    {"entity", 7, "for_level", "/entity/for_level/7", R"([{"entity":{"id":70,"entity_class_id":5}}])"},
    {"behavior", 5, "for_entity_class", "/behavior/for_entity_class/5", R"({"behavior":{"nodes":[]}})"},
    {"asset_image", 5, "animations_for_entity_class", "/asset_image/animations_for_entity_class/5",
     R"({"animations":[{"delay":2,"offsets":[{"x":1,"y":0}],"name":"walk"}]})"},
};

// A file that cannot be opened gives an empty string and no error here, so a wrong font path shows
// up only later, when the label has no font.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string pngText(const platform::display::BitmapData& bitmap)
{
    auto bytes = bitmap.encodePNG(bitmap.rect());
    return std::string(bytes.begin(), bytes.end());
}

const std::string SHEET = "/assets/users/17/user_7/game_42/img_asset_5.png";

// SetUp fills the package and sets the exported-game flags before the sound library and the font
// source start, so that both find the finished package from their first request on.
class ExportedGameTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        ASSERT_TRUE(soundtest::openAudio());
        AssetLoader::resetShared();
        components::Style::resetToInitial();
        components::BitmapLabel::fontCache().clear();
        loadConfig(stand.baseURL());
        // A reply is filed under the full address of its request, query included. A signed-out
        // client sends auth_token=null, so that text is part of the key and a reply filed without
        // it would not be found.
        for (const auto& row : ROWS) package.reply(stand.url(std::string(row.path) + "?auth_token=null"), row.reply);
        sheet = assettest::pattern(64, 32, 3);
        package.image(SHEET, pngText(*sheet));
        package.sound(stand.url("/sounds/boom.ogg"), soundtest::toneBytes());
        package.sound(stand.url("/sounds/theme.ogg"), soundtest::toneBytes(400));
        const std::string fonts = std::string(QUARVEL_FIXTURES) + "/../../src/platform/text/fonts/din_ui/din_ui.";
        package.file(PackageWriter::packagedName("/fonts/din_ui/din_ui.png", ".png"), fileText(fonts + "png"));
        package.fontDefinition("/fonts/din_ui/din_ui.xml", fileText(fonts + "xml"));
        app::Builder::bundled = true;
        app::Builder::playOnly = true;
        library = SoundLibrary::create();
        library->init();
        assets::BitmapFontSource::install();
    }
    void TearDown() override
    {
        // Only one of the tests makes a label, so the pointer may still be null here.
        if (label) label->cleanup();
        library->unloadAll();
        components::BitmapLabel::fetch = nullptr;
        components::BitmapLabel::assetURL.clear();
        components::BitmapLabel::fontCache().clear();
        AssetLoader::resetShared();
        // These paths are static and outlive the library object, so they are cleared to keep them
        // from the next test.
        SoundLibrary::assetPath.reset();
        SoundLibrary::audioAssetPath.reset();
        SoundLibrary::audioUploadAssetPath.reset();
        ServiceTest::TearDown();
    }
    // The rows' requests; each reply is recorded in its row's slot. True when all were answered inside invoke.
    bool askEveryRow(std::vector<std::string>& replies)
    {
        // An empty slot stands for no answer yet. A recorded answer is never empty, since it
        // starts with the event type.
        replies.assign(std::size(ROWS), "");
        bool allInside = true;
        for (size_t i = 0; i < std::size(ROWS); ++i) {
            auto client = RESTClient::create(ROWS[i].controller, ROWS[i].id);
            auto record = Listener::function([&replies, i](Event& e) {
                replies[i] = e.type() + " " + Json::stringify(static_cast<RESTClientEvent&>(e).response);
            });
            // One listener serves both outcomes, and the event type in front of the text tells
            // them apart: a packaged row reads RESTClientSuccess and then its JSON.
            client->addEventListener(RESTClientEvent::SUCCESS, record);
            client->addEventListener(RESTClientEvent::FAILURE, record);
            client->invoke(ROWS[i].action);
            // Checked straight after invoke with no frame in between, so a filled slot proves that
            // the answer came inside the call.
            allInside = allInside && !replies[i].empty();
        }
        return allInside;
    }

    servicetest::ServiceStandIn stand;
    std::shared_ptr<SoundLibrary> library;
    platform::display::BitmapDataPtr sheet;
    std::shared_ptr<components::BitmapLabel> label;
};

TEST_F(ExportedGameTest, EverythingAnswersFromThePackage)
{
    std::vector<std::string> replies;
    EXPECT_TRUE(askEveryRow(replies)) << "packaged replies answer inside invoke";
    for (size_t i = 0; i < std::size(ROWS); ++i)
        EXPECT_EQ(replies[i], std::string("RESTClientSuccess ") + ROWS[i].reply) << ROWS[i].path;

    auto loader = AssetLoader::create();
    // Over the network a version would add v=3 to the request; the packaged sheet is filed under
    // the bare path and must be found all the same.
    loader->assetVersion = 3;
    loader->enqueue(SHEET, std::string("png_asset"));
    int completes = 0;
    // Added before load, because the event is dispatched inside it.
    loader->addEventListener(AssetLoader::LOAD_COMPLETE, Listener::function([&](Event&) { ++completes; }));
    loader->load();
    EXPECT_EQ(completes, 1) << "the packaged sheet completes inside load";
    ASSERT_TRUE(loader->hasBitmapData("png_asset"));
    EXPECT_TRUE(assettest::sameRegion(*loader->getBitmapData("png_asset"), 0, 0, *sheet, 0, 0, 64, 32));

    // The library puts the sounds folder in front of the name: /boom.ogg is the file packaged
    // under /sounds/boom.ogg.
    auto boom = library->get("/boom.ogg", false, SoundType::S3);
    EXPECT_EQ(boom->state, SoundState::Ready) << "a packaged sound is ready when get returns";
    int musicLoaded = 0;
    auto theme = library->get("/theme.ogg", true, SoundType::S3);
    // The music is still loading when get returns, so a listener added at this point is in time
    // for the event; for the other sound it would be too late.
    theme->addEventListener(events::AudioEvent::SOUND_LOADED, Listener::function([&](Event&) { ++musicLoaded; }));
    EXPECT_EQ(theme->state, SoundState::Loading);

    label = components::BitmapLabel::create(nullptr, 0, 0, "Play");
    ASSERT_TRUE(stepUntil([&] { return musicLoaded == 1 && !label->isLoading(); }));
    EXPECT_EQ(theme->state, SoundState::Ready) << "the music a frame later";
    components::Component::drawAll();
    ASSERT_NE(label->textField(), nullptr) << "the label's font came from the package";
    EXPECT_EQ(label->textField()->text(), "Play");

    // A few more frames let a request that was started late show up before the count is read.
    for (int i = 0; i < 3; ++i) app->step(16);
    EXPECT_EQ(stand.requestCount(), 0u) << "nothing reached the network";
}

// Takes one reply out of the package, asks for all rows and puts the reply back, so in each pass
// exactly one row is missing. This shows that a gap affects its own request and does not send the
// other rows to the network.
TEST_F(ExportedGameTest, AMissingReplySendsExactlyItsOwnRequest)
{
    for (const auto& missing : ROWS) {
        SCOPED_TRACE(missing.path);
        const std::string url = stand.url(std::string(missing.path) + "?auth_token=null");
        package.remove(PackageWriter::packagedName(url, ".json"));
        stand.clearRequests();
        std::vector<std::string> replies;
        // The result is ignored, because the row without a packaged reply is answered only in a
        // later frame; the wait below covers it.
        askEveryRow(replies);
        // Ends when every slot is filled, by success or by failure. What the host answers for the
        // missing row does not matter here, only the request it received.
        ASSERT_TRUE(stepUntil([&] {
            return std::none_of(replies.begin(), replies.end(), [](const std::string& r) { return r.empty(); });
        }));
        auto received = stand.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "GET");
        EXPECT_EQ(received[0].path, missing.path);
        EXPECT_EQ(received[0].query, "auth_token=null");
        // The others still came from the package.
        for (size_t i = 0; i < std::size(ROWS); ++i) {
            // Compares pointers, not text. That is enough because missing refers to an element of
            // ROWS itself, so the pointers are equal just for its own row.
            if (ROWS[i].path != missing.path) {
                EXPECT_EQ(replies[i], std::string("RESTClientSuccess ") + ROWS[i].reply) << ROWS[i].path;
            }
        }
        package.reply(url, missing.reply);
    }
}

} // namespace

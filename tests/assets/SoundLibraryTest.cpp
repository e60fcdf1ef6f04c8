// The sound library against the stand-in and a written package: locations by type, the service's sound list,
// playable sounds from the package only (sounds at once, music a frame later), the cache, the preview over HTTP,
// and the picker's folder tree with the user's uploads.

#include "assets/SoundLibrary.h"

#include "SoundFixtures.h"
#include "assets/SoundList.h"
#include "events/AudioEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using assets::QuarvelSoundPtr;
using assets::SoundLibrary;
using assets::SoundList;
using assets::SoundState;
using assets::SoundType;
using platform::events::Event;
using platform::events::Listener;
using platform::runtime::Json;
using servicetest::Forced;

namespace {

class SoundLibraryTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because world and the config it prepares are used below. The
        // token and the base URL must both be in place before a test calls init(), which builds
        // the sound paths and sends the list request from them.
        ServiceTest::SetUp();
        ASSERT_TRUE(soundtest::openAudio());
        ann = stand.addUser("ann", "ann@example.com", "secret");
        world->user->authToken = ann.token;
        loadConfig(stand.baseURL());
        library = SoundLibrary::create();
    }
    void TearDown() override
    {
        // Playback and the cache are shut down while the library still exists, and the base
        // fixture is torn down last.
        library->stopPreview();
        library->unloadAll();
        library.reset();
        SoundLibrary::assetPath.reset();
        SoundLibrary::audioAssetPath.reset();
        SoundLibrary::audioUploadAssetPath.reset();
        ServiceTest::TearDown();
    }
    // Packages `bytes` as the sound of the full URL `url` and makes the game an exported one.
    void packageSound(const std::string& url, const std::string& bytes = soundtest::toneBytes())
    {
        package.sound(url, bytes);
        // A test that wants a packaged file in a game that is not exported has to clear this flag
        // again after the call.
        app::Builder::bundled = true;
    }

    servicetest::ServiceStandIn stand;
    servicetest::ServiceStandIn::Account ann;
    std::shared_ptr<SoundLibrary> library;
};

// Pins how a key and a type become a location, including where a slash is added. Upload puts one
// between path and key, S3 joins the two as they are, and URL and Unknown hand the key back
// unchanged.
TEST_F(SoundLibraryTest, LocationsByType)
{
    // pathTo is static and reads the static paths that init() fills in, so init() has to run first
    // even though the library object is not used again here.
    library->init();
    const std::string base = stand.baseURL();
    struct Case {
        SoundType type;
        const char* key;
        std::string location;
    } cases[] = {
        {SoundType::Upload, "k.ogg", base + "/uploads/k.ogg"},
        {SoundType::S3, "/effects/alert/alert.ogg.mp3", base + "/sounds/effects/alert/alert.ogg.mp3"},
        {SoundType::S3, "k.ogg", base + "/soundsk.ogg"}, // no separator is added
        {SoundType::Legacy, "k.ogg", base + "/assets/sound/k.ogg"},
        {SoundType::URL, "http://elsewhere.test/k.ogg", "http://elsewhere.test/k.ogg"},
        {SoundType::Unknown, "k.ogg", "k.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(assets::soundTypeName(c.type) + " " + c.key);
        // A capture for each row keeps the error of one row from counting for another.
        testsupport::LogCapture log;
        EXPECT_EQ(SoundLibrary::pathTo(c.key, c.type), c.location);
        // Comparing two booleans checks both directions: the error must appear for Unknown and
        // must be absent for the other types.
        EXPECT_EQ(log.hasMessage("ERROR! cannot find path to unknown sound type"), c.type == SoundType::Unknown);
    }
}

// An empty `available` is what makes init() send the list request, so calling it again after the
// list has arrived must cost nothing.
TEST_F(SoundLibraryTest, TheSoundListIsAskedForOnceItHasArrived)
{
    stand.setSoundList(Json::Value::array({"boom.ogg", "zap.ogg"}));
    library->init();
    // The size is waited for because the reply comes in a later frame than the init() call.
    ASSERT_TRUE(stepUntil([&] { return library->available.size() == 2; }));
    EXPECT_EQ(library->available, Json::Value::array({"boom.ogg", "zap.ogg"}));
    auto asked = stand.requestsFor("/asset_sound/list");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].method, "GET");
    EXPECT_EQ(asked[0].query, "auth_token=" + ann.token);

    library->init();
    // One more frame gives an unwanted second request the chance to start before the count is
    // read.
    app->step(16);
    EXPECT_EQ(stand.requestsFor("/asset_sound/list").size(), 1u) << "a filled list is not asked for again";
}

TEST_F(SoundLibraryTest, AFailedListIsAskedForAgain)
{
    // The forced status 500 must be set before init(), since that call sends the request.
    stand.answer("/asset_sound/list", Forced{500, std::nullopt});
    library->init();
    ASSERT_TRUE(stepUntil([&] { return stand.requestsFor("/asset_sound/list").size() == 1; }));
    ASSERT_TRUE(stepUntil([&] { return platform::net::HttpWorker::instance().activeTransfers() == 0; }));
    app->step(16);
    EXPECT_TRUE(library->available.empty()) << "a failure record adds nothing";

    stand.clearForced();
    stand.setSoundList(Json::Value::array({"boom.ogg"}));
    // The list is still empty after the failure, so this init() asks again. The failed request
    // stays in the count, which gives two in all.
    library->init();
    ASSERT_TRUE(stepUntil([&] { return library->available.size() == 1; }));
    EXPECT_EQ(stand.requestsFor("/asset_sound/list").size(), 2u);
}

// The paths are needed even without an editor, because the names of packaged sounds are worked out
// from full URLs. The flag must be set before init() reads it.
TEST_F(SoundLibraryTest, APlayOnlyProgramSkipsTheListButSetsThePaths)
{
    app::Builder::playOnly = true;
    testsupport::LogCapture log;
    library->init();
    app->step(16);
    EXPECT_TRUE(log.hasMessage("Skip sound list loading, no editor available"));
    EXPECT_EQ(stand.requestCount(), 0u);
    EXPECT_EQ(SoundLibrary::audioAssetPath, stand.baseURL() + "/sounds");
    EXPECT_EQ(SoundLibrary::audioUploadAssetPath, stand.baseURL() + "/uploads");
    // This path ends in a slash and the other two do not, so a Legacy key needs no slash of its
    // own while an S3 key such as "/boom.ogg" must bring one.
    EXPECT_EQ(SoundLibrary::assetPath, stand.baseURL() + "/assets/sound/");
}

TEST_F(SoundLibraryTest, OutsideAnExportedGameEverySoundFailsAndStaysCached)
{
    packageSound(stand.url("/sounds/boom.ogg"));
    // packageSound has just set the flag to true. Clearing it afterwards leaves the file in the
    // package, so the failure below comes from the flag and not from a missing file.
    app::Builder::bundled = false;
    library->init();
    testsupport::LogCapture log;
    auto first = library->get("/boom.ogg", false, SoundType::S3);
    EXPECT_EQ(first->state, SoundState::Failed);
    EXPECT_TRUE(log.hasMessage("ERROR - native target missing sound asset:/boom.ogg"));
    // The same pointer together with a single logged error shows that the second call was answered
    // from the cache.
    EXPECT_EQ(library->get("/boom.ogg", false, SoundType::S3), first) << "the failed sound is not tried again";
    EXPECT_EQ(log.count("native target missing sound asset"), 1u);

    first->play();
    EXPECT_TRUE(log.hasMessage("Error - cannot play missing sound file"));

    library->unloadAll();
    EXPECT_TRUE(library->sounds.empty());
    // `first` still holds the old object, so its address cannot be reused and comparing the
    // pointers is a reliable test for a new one.
    EXPECT_NE(library->get("/boom.ogg", false, SoundType::S3), first) << "a new object after unloadAll";
    EXPECT_EQ(stand.requestsFor("/sounds/boom.ogg").size(), 0u) << "playable sounds never come over the network";
}

// A plain sound is decoded inside get(), while music is still Loading when get() returns and
// reports through SOUND_LOADED in a later frame. Callers of music have to be ready for both
// states.
TEST_F(SoundLibraryTest, PackagedSoundsAreReadyAtOnceAndMusicAFrameLater)
{
    app::Builder::playOnly = true; // no sound list: nothing may reach the service
    library->init();
    packageSound(stand.url("/sounds/boom.ogg"));
    packageSound(stand.url("/sounds/theme.ogg"));

    testsupport::LogCapture log;
    auto boom = library->get("/boom.ogg", false, SoundType::S3);
    EXPECT_EQ(boom->state, SoundState::Ready);
    const std::string digest = servicetest::PackageWriter::packagedName(stand.url("/sounds/boom.ogg"), ".mp3.ogg");
    // The log line leaves out the first seven characters of the packaged name, hence substr(7).
    EXPECT_TRUE(log.hasMessage("SOUND ASSET CACHE HIT:" + digest.substr(7)));
    boom->play();
    // The size is asserted before the element is read, so a play() that opened no channel ends the
    // test instead of reading past the end.
    ASSERT_EQ(boom->channels.size(), 1u);
    ASSERT_NE(boom->channels[0], nullptr);
    EXPECT_TRUE(boom->channels[0]->isPlaying());

    int loaded = 0;
    auto theme = library->get("/theme.ogg", true, SoundType::S3);
    // Adding the listener after get() loses no event, because the loading of music finishes in a
    // later frame at the earliest.
    theme->addEventListener(events::AudioEvent::SOUND_LOADED, Listener::function([&](Event&) { ++loaded; }));
    EXPECT_EQ(theme->state, SoundState::Loading);
    ASSERT_TRUE(stepUntil([&] { return loaded > 0; }));
    EXPECT_EQ(theme->state, SoundState::Ready);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(log.hasMessage("Music future complete."));
    EXPECT_EQ(stand.requestCount(), 0u) << "playable sounds never come over the network";

    library->unloadAll();
    // The test still holds `boom`, so unloadAll has to stop the sound itself and cannot rely on
    // the object being destroyed.
    EXPECT_EQ(boom->state, SoundState::Stopped);
    EXPECT_TRUE(library->sounds.empty());
}

// The packaged name is a digest of the full URL, so a short key has to be expanded first. With S3,
// "/boom.ogg" becomes the base URL plus "/sounds/boom.ogg", the same text as `url`, and the rows
// all find the one packaged file.
TEST_F(SoundLibraryTest, PackagedNamesOfKeys)
{
    library->init();
    const std::string url = stand.url("/sounds/boom.ogg");
    packageSound(url);
    struct Case {
        const char* name;
        std::string key;
        SoundType type;
        const char* logged;
    } cases[] = {
        {"by name", "/boom.ogg", SoundType::S3, "add full path to sound hash:"},
        {"by full URL", url, SoundType::URL, "use sound hash key as is:"},
        // "http" anywhere in the key: the key is digested as it stands, whatever its type says.
        {"by full URL typed S3", url, SoundType::S3, "use sound hash key as is:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a row could be answered from the cache, and the message about how the key
        // was digested would not be logged.
        library->unloadAll();
        testsupport::LogCapture log;
        auto sound = library->get(c.key, false, c.type);
        EXPECT_EQ(sound->state, SoundState::Ready);
        EXPECT_TRUE(log.contains(c.logged));
    }
    library->unloadAll();
    // The Legacy path gives a different URL for the same key, so its digest names a file that was
    // not packaged.
    auto other = library->get("/boom.ogg", false, SoundType::Legacy); // another location: another file
    EXPECT_EQ(other->state, SoundState::Failed);
}

// The files exist in the package but hold plain text, so the failure comes from decoding. A sound
// has failed by the time get() returns, and music turns from Loading to Failed while frames are
// stepped.
TEST_F(SoundLibraryTest, APackagedCopyThatDoesNotDecodeFails)
{
    library->init();
    packageSound(stand.url("/sounds/noise.ogg"), "this is no sound");
    packageSound(stand.url("/sounds/noise-music.ogg"), "this is no music either");
    testsupport::LogCapture log;
    auto noise = library->get("/noise.ogg", false, SoundType::S3);
    EXPECT_EQ(noise->state, SoundState::Failed);
    EXPECT_TRUE(log.contains("unable to load sound file:/noise.ogg"));

    auto music = library->get("/noise-music.ogg", true, SoundType::S3);
    ASSERT_TRUE(stepUntil([&] { return music->state == SoundState::Failed; }));
    EXPECT_TRUE(log.hasMessage("Sound future failed."));
    // Playing failed music must open no channel.
    music->play();
    EXPECT_TRUE(music->channels.empty());
}

TEST_F(SoundLibraryTest, PreviewPlaysOverHttp)
{
    library->init();
    stand.serveFile("/sounds/a.ogg", soundtest::toneBytes());
    testsupport::LogCapture log;
    library->preview("/a.ogg", SoundType::S3);
    EXPECT_TRUE(log.hasMessage("Preview sound: " + stand.url("/sounds/a.ogg")));
    // The channel appears once the download has finished and playback has begun, which makes it
    // the sign to wait for.
    ASSERT_TRUE(stepUntil([&] { return library->previewChannel != nullptr; }));
    EXPECT_TRUE(library->previewChannel->isPlaying());
    EXPECT_TRUE(log.hasMessage("preview result: success"));

    library->stopPreview();
    EXPECT_EQ(library->previewSound, nullptr);
    EXPECT_EQ(library->previewChannel, nullptr);
}

// The first preview is held at the service while the second one loads and plays. Its reply is then
// let through, and it must not start a second sound.
TEST_F(SoundLibraryTest, ANewPreviewDropsOneStillLoading)
{
    library->init();
    stand.serveFile("/uploads/slow.ogg", soundtest::toneBytes());
    stand.serveFile("/uploads/fast.ogg", soundtest::toneBytes(100));
    stand.hold("/uploads/slow.ogg");
    testsupport::LogCapture log;
    library->preview("slow.ogg", SoundType::Upload);
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount("/uploads/slow.ogg") == 1; }));
    library->preview("fast.ogg", SoundType::Upload);
    ASSERT_TRUE(stepUntil([&] { return library->previewChannel != nullptr; }));
    stand.release("/uploads/slow.ogg");
    // The count below means something only after the slow transfer has ended and one more frame
    // has passed. Checked earlier, it would be 1 even if the late reply went on to play.
    ASSERT_TRUE(stepUntil([&] { return platform::net::HttpWorker::instance().activeTransfers() == 0; }));
    app->step(16);
    EXPECT_EQ(log.count("Preview load complete, playing"), 1u) << "only the second preview plays";
}

TEST_F(SoundLibraryTest, APreviewThatCannotLoadPlaysNothing)
{
    library->init();
    testsupport::LogCapture log;
    library->preview("missing.ogg", SoundType::Upload);
    ASSERT_TRUE(stepUntil([&] { return log.contains("Unable to preview file:"); }));
    EXPECT_EQ(library->previewChannel, nullptr);
    EXPECT_NE(library->previewSound, nullptr) << "kept until the next preview or stop";

    log.clear();
    // No frame is stepped between this call and the check, so the refusal has to be logged inside
    // preview() itself.
    library->preview("ftp://127.0.0.1/x.ogg", SoundType::URL);
    EXPECT_TRUE(log.contains("Unable to preview file:ftp://127.0.0.1/x.ogg")) << "a refused address is told at once";
}

// ---- the picker's folder tree ----

class SoundListTest : public SoundLibraryTest { };

TEST_F(SoundListTest, TheListFileWithTheUploadsFolder)
{
    package.file(SoundList::FILE, R"(["boom.ogg",{"effects":["zap.ogg"]},{"legacy":["old.ogg"]}])");
    // create() reads the list file, so the package must be written before it. The uploads folder
    // is added as the last entry, even when it is empty.
    auto list = SoundList::create();
    EXPECT_EQ(Json::stringify(list->soundsJson),
              R"(["boom.ogg",{"effects":["zap.ogg"]},{"legacy":["old.ogg"]},{"uploaded":[]}])");
    EXPECT_EQ(list->uploadedCount(), 0);
}

// Each kind of bad file must leave a usable tree that holds just the empty uploads folder. A row
// without text stands for a missing file, so the one left by an earlier row is removed.
TEST_F(SoundListTest, ABadListFileStartsEmpty)
{
    struct Case {
        const char* name;
        std::optional<std::string> text;
        const char* message;
    } cases[] = {
        {"missing", std::nullopt, "is missing"},
        {"not json", "[\"boom.ogg\",", "is not valid JSON"},
        {"not a list", R"({"boom.ogg":1})", "does not hold a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            package.file(SoundList::FILE, *c.text);
        else
            package.remove(SoundList::FILE);
        testsupport::LogCapture log;
        auto list = SoundList::create();
        EXPECT_EQ(Json::stringify(list->soundsJson), R"([{"uploaded":[]}])");
        // Counting the shared start of the message catches a second line with a different reason,
        // which the check for c.message would miss.
        EXPECT_EQ(log.count("sound list assets/sounds.json"), 1u) << "one clear line";
        EXPECT_TRUE(log.contains(c.message));
    }
}

// A reply adds its names to the folder and does not replace what is there. Two uploads fetched
// twice therefore count as 2 + 2 = 4, so a caller that wants a fresh folder needs a new list.
TEST_F(SoundListTest, UploadsAreAppendedOnEveryReply)
{
    stand.addUpload(ann.id, "mine.ogg");
    stand.addUpload(ann.id, "yours.ogg");
    package.file(SoundList::FILE, R"(["boom.ogg"])");
    auto list = SoundList::create();
    int completes = 0;
    list->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
    list->fetchUploaded();
    ASSERT_TRUE(stepUntil([&] { return completes == 1; }));
    EXPECT_EQ(Json::stringify(list->soundsJson), R"(["boom.ogg",{"uploaded":["mine.ogg","yours.ogg"]}])");
    auto asked = stand.requestsFor("/asset_sound/list_uploads");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query, "auth_token=" + ann.token);

    list->fetchUploaded();
    ASSERT_TRUE(stepUntil([&] { return completes == 2; }));
    EXPECT_EQ(list->uploadedCount(), 4) << "a second fetch lists the uploads twice";
}

// COMPLETE is sent for failures and unusable replies too, so code waiting for it does not wait
// forever. The last three rows answer with status 200 and test the shape of the reply.
TEST_F(SoundListTest, AFailedUploadsRequestStillCompletes)
{
    struct Case {
        const char* name;
        Forced forced;
    } cases[] = {{"server error", Forced{500, std::nullopt}},
                 {"refused", Forced{403, std::nullopt}},
                 {"no objects", Forced{200, R"({"files":["a.ogg"]})"}},
                 {"objects not a list", Forced{200, R"({"objects":"a.ogg"})"}},
                 {"null reply", Forced{200, "null"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand.answer("/asset_sound/list_uploads", c.forced);
        auto list = SoundList::create();
        int completes = 0;
        list->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
        list->fetchUploaded();
        ASSERT_TRUE(stepUntil([&] { return completes == 1; }));
        EXPECT_EQ(list->uploadedCount(), 0);
    }
}

} // namespace

namespace {

// Runs the list request, the uploads request and a preview under one capture that starts before
// init(), then searches each logged line for the token.
TEST_F(SoundListTest, TheTokenNeverReachesTheLog)
{
    stand.setSoundList(Json::Value::array({"boom.ogg"}));
    stand.addUpload(ann.id, "mine.ogg");
    stand.serveFile("/uploads/mine.ogg", soundtest::toneBytes());
    testsupport::LogCapture log;
    library->init();
    auto list = SoundList::create();
    int completes = 0;
    list->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
    list->fetchUploaded();
    library->preview("mine.ogg", SoundType::Upload);
    // The lines are read after all three have finished, so messages logged on completion are
    // searched as well.
    ASSERT_TRUE(stepUntil([&] { return completes == 1 && library->previewChannel && !library->available.empty(); }));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(ann.token), std::string::npos) << line;
    // Without this check the test would also pass if the token had not been sent at all.
    EXPECT_EQ(stand.requestsFor("/asset_sound/list").at(0).query, "auth_token=" + ann.token) << "yet it was sent";
}

} // namespace

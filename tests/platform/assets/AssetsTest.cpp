/*
 * Checks asset lookup against a fixture tree on disk: ids are resolved through a manifest and then
 * loaded as text, bytes, bitmaps or sounds. The root path is set through static calls and outlives
 * a single test, so the fixture sets it before each test and resets it afterwards. Failed loads
 * come back as empty results, and the tests for them also read the log through a LogCapture opened
 * before the calls. Music loads hand back a Future whose handlers wait in LoopQueue until the test
 * drains it. The last test drives Future alone, without any asset tree.
 */
#include "platform/assets/Assets.h"

#include "platform/app/LoopQueue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace platform::assets;
namespace fs = std::filesystem;

namespace {

// The trailing slash matters: paths below are built by plain concatenation, such as TREE +
// "manifest/default.json".
const std::string TREE = std::string(QUARVEL_FIXTURES) + "/assettree/";
const std::string SOUND_ID = "assets/0cc175b9c0f1b6a831c399e269772661.mp3.ogg";

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0); // headless sound decoding
        Assets::setRootPath(TREE);
    }
    // The root is shared by all callers of Assets, so it is reset even after a test that pointed
    // it at a temporary folder.
    void TearDown() override { Assets::setRootPath({}); }
};

TEST_F(AssetsTest, LooksUpByIdAndKind)
{
    struct Case {
        std::string id;
        AssetType type;
        bool exists;
    };
    // The kind is part of the question. A text file also counts as BINARY but not as IMAGE, and an
    // audio file answers to both SOUND and MUSIC, so one id can appear with different results.
    const Case cases[] = {
        {"assets/config/config.txt", AssetType::TEXT, true},
        {"assets/config/config.txt", AssetType::BINARY, true},
        {"assets/config/config.txt", AssetType::IMAGE, false},
        {"assets/images/plug.png", AssetType::IMAGE, true},
        {"assets/images/plug.png", AssetType::TEXT, false},
        {SOUND_ID, AssetType::SOUND, true},
        {SOUND_ID, AssetType::MUSIC, true},
        {"assets/music.mp3.ogg", AssetType::SOUND, true},
        {"assets/alias.txt", AssetType::TEXT, true}, // type from the path's extension
        {"assets/unlisted.txt", AssetType::TEXT, false}, // on disk, but the manifest decides
        {"assets/nothing.json", AssetType::TEXT, false},
        {"assets/escape.txt", AssetType::TEXT, false}, // its manifest path leaves the tree
        {"/abs.txt", AssetType::TEXT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + assetTypeName(c.type));
        EXPECT_EQ(Assets::exists(c.id, c.type), c.exists);
    }
    EXPECT_EQ(Assets::libraryPath(), TREE + "manifest/default.json");
}

TEST_F(AssetsTest, TextBytesAndBitmaps)
{
    EXPECT_EQ(Assets::getText("assets/sounds.json").value_or(""),
              "[\"/effects/alert/alert.ogg.mp3\",{\"retro\":[\"blip.mp3\"]}]");
    // Two ids that lead to the same content: the alias must give the same text as the file it
    // stands for.
    EXPECT_EQ(Assets::getText("assets/alias.txt"), Assets::getText("assets/config/config.txt"));
    EXPECT_EQ(Assets::getBytes("assets/images/plug.png").value_or(std::vector<uint8_t>{}).size(),
              fs::file_size(TREE + "assets/images/plug.png"));

    auto bitmap = Assets::getBitmapData("assets/images/plug.png");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), 2);
    EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bitmap->getPixel32(1, 1), 0x80FFFFFFu);
    // These comparisons are of object identity, not of pixels. Passing false must give a different
    // object from the cached one, and after clearCache the next load must build a new one.
    EXPECT_EQ(Assets::getBitmapData("assets/images/plug.png"), bitmap); // cached: the same object
    EXPECT_NE(Assets::getBitmapData("assets/images/plug.png", false), bitmap);
    Assets::clearCache();
    EXPECT_NE(Assets::getBitmapData("assets/images/plug.png"), bitmap);
}

TEST_F(AssetsTest, MissingAndBrokenAssetsAreLoggedNulls)
{
    testsupport::LogCapture log;
    EXPECT_FALSE(Assets::getText("assets/nothing.txt").has_value());
    EXPECT_FALSE(Assets::getText("assets/listed-missing.txt").has_value());
    // This id fails at decoding, while nothing.png below fails at lookup; both end as null, and
    // the log text tells them apart.
    EXPECT_EQ(Assets::getBitmapData("assets/broken.png"), nullptr);
    EXPECT_EQ(Assets::getBitmapData("assets/nothing.png"), nullptr);
    EXPECT_EQ(Assets::getSound("assets/images/plug.png"), nullptr);
    EXPECT_TRUE(log.contains("there is no asset with the id assets/nothing.txt"));
    EXPECT_TRUE(log.contains("cannot read asset assets/listed-missing.txt"));
    EXPECT_TRUE(log.contains("assets/broken.png is not an image"));
}

TEST_F(AssetsTest, NamesThatLeaveTheTreeAreRefused)
{
    const std::string outside = std::string(QUARVEL_FIXTURES) + "/assettree-outside.txt";
    // The target has to exist, otherwise the refusals below could pass merely because there was no
    // file to read.
    ASSERT_TRUE(fs::exists(outside));
    // The id with an embedded NUL needs the explicit length 20: 18 characters of path, the NUL and
    // the x. Without it the string would end at the NUL and become the valid id
    // assets/sounds.json.
    const std::string ids[] = {"../assettree-outside.txt",
                               "assets/../../assettree-outside.txt",
                               outside,
                               "/etc/passwd",
                               "./assets/sounds.json",
                               "assets//sounds.json",
                               "assets/./sounds.json",
                               "assets\\..\\..\\assettree-outside.txt",
                               std::string("assets/sounds.json\0x", 20),
                               "assets/sounds.json/",
                               "",
                               "..",
                               "/assets/icons/lock.png"};
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        // A new capture for each id, so the refusal message found below must come from this id and
        // not from an earlier one.
        testsupport::LogCapture log;
        EXPECT_FALSE(Assets::isSafeRelativePath(id));
        EXPECT_FALSE(Assets::exists(id));
        EXPECT_FALSE(Assets::getText(id).has_value());
        EXPECT_EQ(Assets::getBitmapData(id), nullptr);
        EXPECT_TRUE(log.contains("asset id refused, it leaves the asset tree"));
    }
    // Two dots inside a longer name are allowed; what gets refused above is ".." as a whole path
    // segment.
    EXPECT_TRUE(Assets::isSafeRelativePath("assets/a..b/c.txt"));
}

TEST_F(AssetsTest, WithoutAManifestTheFilesAreTheAssets)
{
    // The process id in the folder name keeps test runs that happen at the same time out of each
    // other's files.
    fs::path root = fs::temp_directory_path() / ("quarvel-assets-" + std::to_string(::getpid()));
    fs::create_directories(root / "assets");
    std::ofstream(root / "assets" / "a.json") << "{\"k\":1}";
    fs::create_directories(root / "assets" / "dir.png");
    // Opened before the root changes, so the message about the absent manifest is caught whether
    // it is logged while setting the root or at the first lookup.
    testsupport::LogCapture log;
    Assets::setRootPath(root.string());
    EXPECT_TRUE(Assets::exists("assets/a.json", AssetType::TEXT));
    EXPECT_FALSE(Assets::exists("assets/a.json", AssetType::IMAGE));
    EXPECT_FALSE(Assets::exists("assets/dir.png")); // a folder is no asset
    EXPECT_EQ(Assets::getText("assets/a.json").value_or(""), "{\"k\":1}");
    EXPECT_TRUE(log.contains("no asset manifest"));
    fs::remove_all(root);
}

TEST_F(AssetsTest, SoundsAndTheMusicFuture)
{
    auto sound = Assets::getSound(SOUND_ID);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(Assets::getSound(SOUND_ID), sound);
    EXPECT_EQ(sound->toString(), "[Sound " + SOUND_ID + "]");

    struct Case {
        std::string id;
        bool ok;
    };
    const Case cases[] = {{"assets/music.mp3.ogg", true}, {"assets/images/plug.png", false}, {"../x.ogg", false}};
    // The handlers capture locals of this loop body by reference, so the queue has to be drained
    // before the iteration ends. Failures take the same deferred route as successes: even the
    // refused id "../x.ogg" reports nothing until the drain, and then exactly one of the two
    // handlers runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        platform::media::SoundPtr got;
        std::string error;
        int calls = 0;
        Assets::loadMusic(c.id)
            .onComplete([&](const platform::media::SoundPtr& s) {
                got = s;
                ++calls;
            })
            .onError([&](const std::string& e) {
                error = e;
                ++calls;
            });
        EXPECT_EQ(calls, 0); // never inside the call
        platform::app::LoopQueue::drain();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got != nullptr, c.ok);
        EXPECT_EQ(error.empty(), c.ok);
    }
}

// The first result wins. complete(3) runs the waiting handler and gives "a3"; complete(4) and
// fail("late") change nothing. The handler added afterwards gets the stored 3 immediately and
// gives "b3", while neither error handler ever runs.
TEST(FutureTest, CompletesOnceAndLateHandlersRunAtOnce)
{
    Future<int> future;
    std::vector<std::string> seen;
    future.onComplete([&](const int& v) { seen.push_back("a" + std::to_string(v)); });
    future.onError([&](const std::string& e) { seen.push_back("error " + e); });
    future.complete(3);
    future.complete(4);
    future.fail("late");
    future.onComplete([&](const int& v) { seen.push_back("b" + std::to_string(v)); });
    future.onError([&](const std::string& e) { seen.push_back("error " + e); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a3", "b3"}));
}

} // namespace

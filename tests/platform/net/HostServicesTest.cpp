#include "platform/net/AdMob.h"
#include "platform/net/ExternalInterface.h"
#include "platform/net/FileReference.h"
#include "platform/net/GameCenter.h"
#include "platform/net/URLNavigator.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace platform::net;
namespace fs = std::filesystem;

namespace {

class URLNavigatorTest : public ::testing::Test {
protected:
    platform::runtime::Refusal::Throwing refusalsThrow; // the refusal texts are under test
    void SetUp() override
    {
        // Replaces the launch of a browser with a list of addresses. Returning true reports the
        // address as opened.
        URLNavigator::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it has to be removed before the fixture is
        // destroyed. The base address is static too and would change how later tests resolve
        // relative addresses.
        URLNavigator::setOpener({});
        URLNavigator::setBaseURL({});
    }
    std::vector<std::string> opened;
};

TEST_F(URLNavigatorTest, OpensWebAddressesAndResolvesRelativeOnes)
{
    URLNavigator::setBaseURL("https://assets.example.org/base/index.html?auth_token=t");
    struct Case {
        std::string url;
        std::string opened;
    };
    // Absolute addresses go through unchanged, letter case and shell characters included. A
    // leading slash replaces the whole path of the base, a plain name replaces its last segment
    // (index.html becomes help.html), and a leading double slash takes just the scheme. The base's
    // own query is never carried over.
    const Case cases[] = {
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"/behavior_handbook/#gates", "https://assets.example.org/behavior_handbook/#gates"},
        {"help.html#x", "https://assets.example.org/base/help.html#x"},
        {"//cdn.example.org/x", "https://cdn.example.org/x"},
        {"http://x/?a=1;rm -rf ~ $(reboot) `id`", "http://x/?a=1;rm -rf ~ $(reboot) `id`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        URLNavigator::navigateToURL(URLRequest(c.url), "_blank");
        EXPECT_EQ(opened, std::vector<std::string>{c.opened});
    }
}

TEST_F(URLNavigatorTest, RefusesWhatIsNoWebPage)
{
    // Covers schemes other than http and https, web addresses without a host, and one with a line
    // break in it.
    const char* urls[] = {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.c",
                          "ftp://x/y",           "data:text/html,<b>", "http://",
                          "https:///path",       "http://x/\nnext"};
    // With a base in place, a refusal below cannot be put down to the lack of one.
    URLNavigator::setBaseURL("https://assets.example.org/");
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        EXPECT_THROW(URLNavigator::navigateToURL(URLRequest(url), "_blank"), platform::runtime::Error);
    }
    URLNavigator::setBaseURL({});
    EXPECT_THROW(URLNavigator::navigateToURL(URLRequest("/behavior_handbook/#x"), "_handbook"),
                 platform::runtime::Error);
    // The relative name resolves to a file address, so the scheme has to be judged after resolving
    // and not on the text passed in.
    URLNavigator::setBaseURL("file:///tmp/");
    EXPECT_THROW(URLNavigator::navigateToURL(URLRequest("x.html"), "_blank"), platform::runtime::Error);
    EXPECT_TRUE(opened.empty());

    try {
        URLNavigator::navigateToURL(URLRequest("ftp://x/y?auth_token=SECRET"));
    } catch (const platform::runtime::Error& e) {
        // The refusal's message must leave out the query's value.
        EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
    }
    // An opener that reports failure has to surface as an error to the caller, even for an
    // acceptable address.
    URLNavigator::setOpener([](const std::string&) { return false; });
    EXPECT_THROW(URLNavigator::navigateToURL(URLRequest("http://x/")), platform::runtime::Error);
}

TEST(URLNavigatorSpawnTest, PassesTheAddressAsOneArgumentWithoutAShell)
{
    // The process id keeps runs that happen at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("quarvel-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "args";
    {
        // A fake xdg-open that writes its argument count and first argument. It fills a temporary
        // name and renames it at the end, so the wait below cannot see a half-written file. The
        // enclosing block closes the stream before the script is run.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
               << ".tmp' '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer from getenv. The script's
    // directory is then put at the front of PATH, so it is found before an installed xdg-open.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    // A shell would run touch after the semicolon and replace $(id) with that command's output, so
    // either would leave a trace.
    const std::string url = "http://x/?a=1;touch " + (dir / "pwned").string() + "&b=$(id)";
    URLNavigator::navigateToURL(URLRequest(url));
    ::setenv("PATH", oldPath.c_str(), 1);

    // The script runs as a separate process, so its output may appear some time after
    // navigateToURL has returned.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A count of 1 shows the address was not split, and the text after the bar shows it was not
    // altered.
    EXPECT_EQ(got, "1|" + url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    fs::remove_all(dir);
}

TEST(ExternalInterfaceTest, InertWithoutAPageAndLoopsBackWithOne)
{
    ExternalInterface::reset();
    EXPECT_FALSE(ExternalInterface::available());
    EXPECT_TRUE(ExternalInterface::call("trackEvent", {"gameClient", "ui", "settingsWin"}).is_null());

    // Callbacks can be registered and invoked while no page is set; an unknown name gives null
    // instead of an error.
    ExternalInterface::addCallback("handlePaste", [](const std::vector<ExternalInterface::Value>& args) {
        return args.empty() ? ExternalInterface::Value()
                            : ExternalInterface::Value("pasted " + args[0].get<std::string>());
    });
    EXPECT_TRUE(ExternalInterface::hasCallback("handlePaste"));
    EXPECT_EQ(ExternalInterface::invokeCallback("handlePaste", {"{}"}), "pasted {}");
    EXPECT_TRUE(ExternalInterface::invokeCallback("unknown").is_null());

    std::vector<std::string> pageCalls;
    ExternalInterface::setPage([&](const std::string& name, const std::vector<ExternalInterface::Value>& args) {
        // The arguments are dumped as one JSON array, which gives updateTitle:["My game"].
        pageCalls.push_back(name + ":" + ExternalInterface::Value(args).dump());
        return ExternalInterface::Value(true);
    });
    EXPECT_TRUE(ExternalInterface::available());
    EXPECT_EQ(ExternalInterface::call("updateTitle", {"My game"}), true);
    EXPECT_EQ(pageCalls, std::vector<std::string>{"updateTitle:[\"My game\"]"});
    // Drops the page function, which refers to the local pageCalls, together with the registered
    // callbacks.
    ExternalInterface::reset();
    EXPECT_FALSE(ExternalInterface::available());
    EXPECT_FALSE(ExternalInterface::hasCallback("handlePaste"));
}

TEST(InertServicesTest, AdsLeaderboardsAndFilePickingDoNothing)
{
    AdMob::clearCalls();
    GameCenter::clearCalls();
    bool called = false;
    // Refers to the local flag, so it is cleared again before the test returns.
    AdMob::onInterstitialEvent = [&](const std::string&) { called = true; };
    AdMob::enableTestingAds();
    AdMob::initAndroid("b", "i", gravityModeFromName("BOTTOM"));
    AdMob::showInterstitial();
    GameCenter::authenticate();
    GameCenter::reportScore("board", 12);
    // Calls are logged in order with their arguments, and the gravity mode is written by name.
    EXPECT_EQ(AdMob::calls(),
              (std::vector<std::string>{"enableTestingAds()", "initAndroid(b, i, BOTTOM)", "showInterstitial()"}));
    EXPECT_EQ(GameCenter::calls(), (std::vector<std::string>{"authenticate()", "reportScore(board, 12)"}));
    EXPECT_FALSE(called);
    AdMob::onInterstitialEvent = nullptr;

    EXPECT_EQ(gravityModeFromName("TOP"), GravityMode::TOP);
    EXPECT_EQ(gravityModeName(GravityMode::BOTTOM), "BOTTOM");
    // Names are matched by exact case, and an unknown or empty one throws instead of falling back
    // to a default.
    EXPECT_THROW(gravityModeFromName("top"), platform::runtime::Error);
    EXPECT_THROW(gravityModeFromName(""), platform::runtime::Error);

    auto file = FileReference::create();
    EXPECT_FALSE(file->browse());
    EXPECT_THROW(file->load(), platform::runtime::Error);
}

} // namespace

// The runtime configuration read from the packaged file: keys as written, the platform tests, and a file that
// is missing, not XML or not starting with its root.

#include "app/Config.h"

#include "buildconfig/BuildConfig.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "support/LogCapture.h"
#include "support/service/PackageWriter.h"

#include <gtest/gtest.h>

using app::Config;
using platform::events::Event;
using platform::events::Listener;

namespace {

// Config keeps its values in statics, so the fixture offers one way to load a text and clears the
// values after each test.
class ConfigTest : public ::testing::Test {
protected:
    // Without the reset, the test that reads keys before any load would find those of an earlier
    // test.
    void TearDown() override { Config::reset(); }

    // Loads `text` as the packaged file (none: no file); counts the "complete" events that load() dispatched.
    int load(const std::optional<std::string>& text)
    {
        // No text means that the file is left out, yet the package is still installed, so the load
        // meets a package without a configuration.
        if (text) package.file(Config::FILE, *text);
        package.install();
        auto config = Config::create();
        int completes = 0;
        // The listener is attached before load() because the event is sent during that call and is
        // not repeated.
        config->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
        config->load();
        // Keeps the count from the moment load() returned. The second listener raises the same
        // counter, so an event sent on attaching it would make the two numbers differ.
        int atReturn = completes;
        // A listener that comes after load returned never hears of it.
        config->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
        EXPECT_EQ(completes, atReturn);
        return atReturn;
    }

    servicetest::PackageWriter package;
};

TEST_F(ConfigTest, KeysAreReadAsWritten)
{
    // One document carries an example of each reading rule, and the table below names them. The
    // result 1 means that a single "complete" was sent by the time load() returned.
    ASSERT_EQ(load("<anything><servicesURL>http://a</servicesURL><mode> play </mode><Mode>x</Mode>"
                   "<gameId>1</gameId><gameId>0042</gameId><nest><assetURL>hidden</assetURL></nest>"
                   "<audioAssetURL>a&amp;b<![CDATA[c]]></audioAssetURL><platform><![CDATA[ios]]></platform>"
                   "<audioUploadURL attr=\"1\"></audioUploadURL><empty/></anything>"),
              1);
    // Two rows are easy to get wrong. A repeated key takes its last value, so gameId is "0042"
    // with its zeros kept as text. A value made of several pieces takes just the first: text "a&b"
    // followed by a CDATA "c" gives "a&b", not "a&bc".
    struct Case {
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"servicesURL", "http://a"}, {"mode", " play "}, // blanks kept
        {"gameId", "0042"}, // the last of two counts
        {"assetURL", std::nullopt}, // only children of the root are keys
        {"audioAssetURL", "a&b"}, // the first child's text, entity resolved
        {"platform", "ios"},         {"audioUploadURL", std::nullopt}, // an element without content holds no value
        {"empty", std::nullopt},     {"MODE", std::nullopt}, // names compare case-sensitively
        {"anything", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Config::getKey(c.key), c.expected);
    }
    // The default steps in when a loaded document lacks the key; a key that is present wins over
    // it.
    EXPECT_EQ(Config::getKey("nope", std::string("fallback")), "fallback");
    EXPECT_EQ(Config::getKey("servicesURL", std::string("fallback")), "http://a");
}

TEST_F(ConfigTest, LoadLogsTheTextAndTheParsedDocument)
{
    testsupport::LogCapture logs;
    load("<c><platform>desktop</platform></c>");
    EXPECT_TRUE(logs.contains("loading runtime config..."));
    // Looks for the raw text after a colon and a blank. The line checked next has no blank after
    // its colon, so it cannot satisfy this check, and both lines must really be logged.
    EXPECT_TRUE(logs.contains(": <c><platform>desktop</platform></c>"));
    EXPECT_TRUE(logs.contains("Config file loaded:<c><platform>desktop</platform></c>"));
}

TEST_F(ConfigTest, BeforeLoadEveryKeyIsAbsentEvenWithADefault)
{
    testsupport::LogCapture logs;
    // Before a load even a supplied default is not returned, unlike a missing key after a load. A
    // caller that reads too early gets nothing, plus the log line checked here.
    EXPECT_EQ(Config::getKey("servicesURL", std::string("d")), std::nullopt);
    EXPECT_TRUE(logs.contains("tried to fetch config value before initialization."));
    EXPECT_FALSE(Config::get_isDesktop());
    EXPECT_TRUE(Config::get_isWeb());
}

TEST_F(ConfigTest, PlatformTests)
{
    struct Case {
        const char* file;
        bool desktop, ios, android, mobile;
    };
    // The platform is compared as exact text: neither "Desktop" nor "desktop " with a trailing
    // blank counts as desktop. Mobile is true for ios and for android. get_isWeb is true in all
    // rows, desktop included, so it does not rule out the other tests.
    const Case cases[] = {
        {"<c/>", false, false, false, false},
        {"<c><platform>desktop</platform></c>", true, false, false, false},
        {"<c><platform>ios</platform></c>", false, true, false, true},
        {"<c><platform>android</platform></c>", false, false, true, true},
        {"<c><platform>Desktop</platform></c>", false, false, false, false},
        {"<c><platform>desktop </platform></c>", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The rows share the static values, so each one starts from the unloaded state and does
        // not inherit the platform of the row before.
        Config::reset();
        load(std::string(c.file));
        EXPECT_TRUE(Config::get_isWeb());
        EXPECT_EQ(Config::get_isDesktop(), c.desktop);
        EXPECT_EQ(Config::get_isIOS(), c.ios);
        EXPECT_EQ(Config::get_isAndroid(), c.android);
        EXPECT_EQ(Config::isMobile(), c.mobile);
    }
}

// There are two kinds of bad file. A missing or unparsable one leaves the configuration unloaded.
// One that parses but has something before its root counts as loaded, yet holds no keys. Both send
// "complete" once, so whoever waits for the configuration can go on.
TEST_F(ConfigTest, BadFilesAreReportedAndStartUpGoesOn)
{
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* logged;
        bool loaded;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "IO Error loading config: missing or unreadable asset assets/config/config.txt",
         false},
        {"not XML", std::string("servicesURL=http://a"),
         "IO Error loading config: assets/config/config.txt is not XML: ", false},
        {"unclosed", std::string("<c><servicesURL>http://a</c>"), "IO Error loading config: ", false},
        {"declaration first", std::string("<?xml version=\"1.0\"?><c><servicesURL>http://a</servicesURL></c>"),
         "does not start with its root element", true},
        {"blank first", std::string(" <c><servicesURL>http://a</servicesURL></c>"),
         "does not start with its root element", true},
        {"comment first", std::string("<!-- x --><c><servicesURL>http://a</servicesURL></c>"),
         "does not start with its root element", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config::reset();
        // A new writer per row, because the fixture's own would still carry an earlier row's file
        // and the "missing" row would not be missing one.
        servicetest::PackageWriter fresh;
        if (c.file) fresh.file(Config::FILE, *c.file);
        fresh.install();
        testsupport::LogCapture logs;
        auto config = Config::create();
        int completes = 0;
        config->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
        config->load();
        EXPECT_EQ(completes, 1);
        EXPECT_TRUE(logs.contains(c.logged));
        EXPECT_EQ(Config::isLoaded(), c.loaded);
        // Drops the lines of the load, so the last check sees just what getKey logs.
        logs.clear();
        EXPECT_EQ(Config::getKey("servicesURL"), std::nullopt);
        // The complaint about reading too early appears exactly when nothing was loaded. The
        // "missing" row logs it, while the "blank first" row returns no value in silence.
        EXPECT_EQ(logs.contains("tried to fetch config value before initialization."), !c.loaded);
    }
}

// Calls the two handlers directly with made-up events, so no failing load is needed. Each one has
// to log its own text and send "complete", which makes two in all.
TEST_F(ConfigTest, FailureHandlersLogAndComplete)
{
    auto config = Config::create();
    int completes = 0;
    config->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { ++completes; }));
    testsupport::LogCapture logs;
    platform::events::IOErrorEvent io(platform::events::IOErrorEvent::IO_ERROR, false, false, "disk gone");
    config->ioErrorHandler(io);
    platform::events::SecurityErrorEvent security(platform::events::SecurityErrorEvent::SECURITY_ERROR, false, false,
                                                  "not allowed");
    config->securityErrorHandler(security);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(logs.contains("IO Error loading config: disk gone"));
    EXPECT_TRUE(logs.contains("SecurityErrorEvent loading config: not allowed"));
}

TEST_F(ConfigTest, BuiltInGameId)
{
    // Reads a static that can be assigned, so within one program the value holds as long as tests
    // that change it put it back.
    EXPECT_EQ(buildconfig::BuildConfig::gameId, 1322604);
}

} // namespace

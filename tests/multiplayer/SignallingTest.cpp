/*
 * Tests how incoming signalling text becomes a SignalEvent and how SignalServer joins a channel
 * through the page's script bridge. The first test parses sample JSON straight into events; the
 * fixture tests replace the page with a lambda and send messages back by invoking the callback
 * that the server registered. Page, callbacks and the signed-in user id are process-wide state, so
 * the fixture puts them back around each test. The order of a join matters: the callback has to
 * exist by the time the page is told to connect.
 */
#include "NetFakes.h"
#include "app/Builder.h"
#include "model/SignalEvent.h"
#include "model/User.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Json.h"
#include "server/SignalServer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using model::SignalEvent;
using platform::net::ExternalInterface;
using platform::runtime::Json;

namespace {

TEST(SignalEvents, EachTypeFillsWhatItCarries)
{
    struct Case {
        const char* json;
        std::optional<std::string> type;
        std::optional<std::string> from;
        std::vector<std::string> users;
        const char* log;
    };
    // Each row holds the JSON, the three fields expected from it and a piece of the log line it
    // must produce. In the last row, an entry without uuid and one whose uuid is the number 7 are
    // dropped while "u3" after them is still read, so one bad entry does not end the list.
    const std::vector<Case> cases = {
        {R"({"type":"peers","peers":[{"uuid":"u1_a"},{"uuid":"u2_b"}]})",
         "peers",
         std::nullopt,
         {"u1_a", "u2_b"},
         "found user:u2_b"},
        {R"({"type":"join","from":"u5_c"})", "join", "u5_c", {}, "Parse peer connect message:"},
        {R"({"type":"leave","from":"u5_c"})", "leave", "u5_c", {}, "Parse peer disconnect message:"},
        {R"({"type":"message","from":"u5_c","text":"hi"})", "message", "u5_c", {}, "Parse peer signaling message:"},
        {R"({"type":"hello"})", "hello", std::nullopt, {}, "ERROR - unknown message in:hello"},
        // Malformed events are taken as far as they go, never further.
        {R"({"type":"peers"})", "peers", std::nullopt, {}, "ERROR - peers event without a peers list"},
        {R"({"type":"peers","peers":[{"id":"x"},{"uuid":7},{"uuid":"u3"}]})",
         "peers",
         std::nullopt,
         {"u3"},
         "ERROR - peers entry without a uuid skipped:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The capture must exist before the event, because parsing and logging both happen inside
        // the constructor.
        testsupport::LogCapture log;
        SignalEvent event(Json::parse(c.json));
        EXPECT_EQ(event.get_type(), c.type);
        EXPECT_EQ(event.fromUsername, c.from);
        EXPECT_EQ(event.users, c.users);
        EXPECT_TRUE(log.contains(c.log));
    }
}

class SignalServerTest : public ::testing::Test {
protected:
    void SetUp() override { ExternalInterface::reset(); }
    void TearDown() override
    {
        ExternalInterface::reset();
        // Zero means nobody is signed in, which is the state the next test expects to start from.
        model::User::id = 0;
    }
};

TEST_F(SignalServerTest, TheLocalIdNamesTheSignedInUser)
{
    model::User::id = 42;
    server::SignalServer signedIn;
    EXPECT_TRUE(std::regex_match(signedIn.get_localUser(), std::regex("u42_[0-9a-f]{16}"))) << signedIn.get_localUser();
    model::User::id = 0;
    testsupport::LogCapture log;
    server::SignalServer anonymous;
    // Without a signed-in user there is no "42_" part: the name is "u" and the 16 hex digits
    // alone.
    EXPECT_TRUE(std::regex_match(anonymous.get_localUser(), std::regex("u[0-9a-f]{16}"))) << anonymous.get_localUser();
    EXPECT_TRUE(log.hasMessage("generating new user id:" + anonymous.get_localUser()));
}

TEST_F(SignalServerTest, JoiningRegistersTheCallbackFirstAndHandsOverEventsButNeverTheToken)
{
    struct Call {
        std::string name;
        std::vector<ExternalInterface::Value> args;
        // Taken at the moment of the page call, since a check made after connectWebsocket returns
        // could not tell which of the two came first.
        bool callbackReady;
    };
    std::vector<Call> calls;
    ExternalInterface::setPage([&](const std::string& name, const std::vector<ExternalInterface::Value>& args) {
        calls.push_back({name, args, ExternalInterface::hasCallback("onWebsocketMsg")});
        return ExternalInterface::Value();
    });
    app::Builder::gameId = 77;
    nettest::NetWorld world;
    auto signal = std::make_shared<server::SignalServer>("u7_a");
    std::vector<std::string> types;
    testsupport::LogCapture log;
    signal->connectWebsocket("signal.example", "s3cret-token",
                             [&](const SignalEvent& e) { types.push_back(e.get_type().value_or("?")); });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "rtcPubNub.signalConnect");
    // Exactly three arguments go out, the game id, an integer and the local user name, which
    // leaves no place for the token.
    ASSERT_EQ(calls[0].args.size(), 3u);
    EXPECT_EQ(calls[0].args[0], 77);
    EXPECT_TRUE(calls[0].args[1].is_number_integer());
    EXPECT_EQ(calls[0].args[2], "u7_a");
    EXPECT_TRUE(calls[0].callbackReady);

    ExternalInterface::invokeCallback("onWebsocketMsg", {R"({"type":"join","from":"u3_b"})"});
    // Text that fails to parse and a value that is not text are both tried after a good event; the
    // list of types must still hold just "join", so neither reached the handler.
    ExternalInterface::invokeCallback("onWebsocketMsg", {"not json {"});
    ExternalInterface::invokeCallback("onWebsocketMsg", {12});
    EXPECT_EQ(types, (std::vector<std::string>{"join"}));
    EXPECT_TRUE(log.contains("ERROR - signal event that is not JSON skipped"));
    EXPECT_FALSE(log.contains("s3cret-token"));
    // TearDown does not restore the game id, so the test does it here.
    app::Builder::gameId = 0;
}

TEST_F(SignalServerTest, WithoutThePageNothingIsCalledAndNoCallbackExists)
{
    auto signal = std::make_shared<server::SignalServer>("u1");
    signal->connectWebsocket("h", "t", [](const SignalEvent&) {});
    EXPECT_FALSE(ExternalInterface::hasCallback("onWebsocketMsg"));
    testsupport::LogCapture log;
    // This server never called connectWebsocket and so has no handler; a message given to it
    // directly is logged instead of being delivered.
    server::SignalServer bare("u2");
    bare.onWebsocketMsg(R"({"type":"join","from":"u3"})");
    EXPECT_TRUE(log.hasMessage("ERROR! No SignalEvent handler available for new event!"));
}

} // namespace

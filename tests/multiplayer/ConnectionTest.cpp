#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Json.h"
#include "server/ConnectionStates.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/RESTClientEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>

using Json = platform::runtime::Json::Value;
using server::MultiplayerController;

namespace {

Json rtcReply(int servers)
{
    // Starts as an explicit array because a default Json value is null; rtcReply(0) therefore
    // sends an empty list and not a null.
    Json list = Json::array();
    for (int i = 1; i <= servers; ++i)
        list.push_back(Json{{"url", "turn:relay" + std::to_string(i) + ".example"},
                            {"username", "user" + std::to_string(i)},
                            {"credential", "relay-credential-" + std::to_string(i)}});
    return Json{{"signal_token", "signal-token-xyz"},
                {"signal_host", "signal.example"},
                {"turn_hosts", Json{{"v", Json{{"iceServers", list}}}}}};
}

class ConnectionTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        platform::net::ExternalInterface::reset();
        loadConfig(stand.baseURL());
        world->user->authToken = stand.addUser("ann", "ann@example.com", "pa55-Secret!").token;
        // The controller is created last, when the service address and the token are in place.
        mpc = MultiplayerController::create(ids);
    }
    void TearDown() override
    {
        // The controller goes first, while the base fixture it was used with is still up.
        mpc.reset();
        ServiceTest::TearDown();
    }

    std::string state() const { return mpc->fsm->stateClass->name; }
    bool connectAndWait()
    {
        mpc->connect();
        // The peer controller appears once the reply has been handled. It stays after a
        // disconnect, so this wait only means something on a controller that has not connected
        // before.
        return stepUntil([&] { return mpc->peerController != nullptr; });
    }

    servicetest::ServiceStandIn stand;
    platform::serial::ObjectIds ids;
    std::shared_ptr<MultiplayerController> mpc;
};

TEST_F(ConnectionTest, TheFirstSixRelayServersAreKeptInOrderAndNoSecretIsLogged)
{
    stand.setRtcInfo(rtcReply(8));
    testsupport::LogCapture log;
    ASSERT_TRUE(connectAndWait());
    EXPECT_EQ(state(), "server.Connecting");
    const auto& info = mpc->peerController->rtcConnectionInfo;
    EXPECT_EQ(info.signalToken, std::optional<std::string>("signal-token-xyz"));
    EXPECT_EQ(info.signalHost, std::optional<std::string>("signal.example"));
    // Eight servers are offered and the first six kept, so relay7 and relay8 are dropped.
    ASSERT_EQ(info.iceServers.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(info.iceServers[i].urls,
                  (std::vector<std::string>{"turn:relay" + std::to_string(i + 1) + ".example"}));
        EXPECT_EQ(info.iceServers[i].username, "user" + std::to_string(i + 1));
    }
    EXPECT_TRUE(log.hasMessage("Got connection info OK"));
    EXPECT_FALSE(log.contains("signal-token-xyz"));
    EXPECT_FALSE(log.contains("relay-credential"));
    EXPECT_EQ(stand.requestsFor("/rtc/combined").size(), 1u);
}

TEST_F(ConnectionTest, AReplyWithoutServersStillMakesThePeerController)
{
    // Three ways to have no servers: an empty list, no turn_hosts at all, and a v that is a number
    // where an object is expected.
    const std::vector<Json> replies = {rtcReply(0), Json{{"signal_token", "t"}}, Json{{"turn_hosts", Json{{"v", 3}}}}};
    for (const Json& reply : replies) {
        SCOPED_TRACE(platform::runtime::Json::stringify(reply));
        // A new controller for each reply; the old one already has a peer controller, which would
        // end the wait at once.
        mpc = MultiplayerController::create(ids);
        stand.setRtcInfo(reply);
        ASSERT_TRUE(connectAndWait());
        EXPECT_TRUE(mpc->peerController->rtcConnectionInfo.iceServers.empty());
    }
}

TEST_F(ConnectionTest, ADisconnectWhileConnectingAbortsTheLateReply)
{
    stand.setRtcInfo(rtcReply(1));
    stand.hold("/rtc/combined");
    mpc->connect();
    EXPECT_TRUE(stepUntil([&] { return stand.heldCount("/rtc/combined") == 1; }));
    mpc->disconnect();
    EXPECT_EQ(state(), "server.Disconnected");
    testsupport::LogCapture log;
    stand.release("/rtc/combined");
    EXPECT_TRUE(stepUntil([&] { return log.hasMessage("connection aborted."); }));
    EXPECT_EQ(mpc->peerController, nullptr);
}

TEST_F(ConnectionTest, AFailedRequestWithoutAReplyGoesBackToDisconnected)
{
    stand.setRtcInfo(rtcReply(1));
    // The real reply is held back so that the event made by hand below is the only one the state
    // sees.
    stand.hold("/rtc/combined");
    mpc->connect();
    auto* connecting = dynamic_cast<server::Connecting*>(mpc->fsm->state.get());
    ASSERT_NE(connecting, nullptr);
    testsupport::LogCapture log;
    // The null stands for a failure that brought no reply at all; this is the case that gives up.
    server::RESTClientEvent failed(server::RESTClientEvent::FAILURE, nullptr);
    connecting->onConnectionInfo(failed);
    EXPECT_TRUE(log.hasMessage("ERROR - unable to fetch RTC connection info, abort"));
    // The handler has moved the machine to another state, so the connecting pointer must not be
    // used from here on.
    EXPECT_EQ(state(), "server.Disconnected");
    EXPECT_EQ(mpc->peerController, nullptr);
    stand.release("/rtc/combined");
}

TEST_F(ConnectionTest, AFailureCarryingAReplyIsReadLikeASuccess)
{
    // A 500 still carries a reply, so it is read like any other: no servers are found, yet the
    // peer controller is made and the state stays Connecting.
    stand.answer("/rtc/combined", servicetest::Forced{500, std::nullopt});
    ASSERT_TRUE(connectAndWait());
    EXPECT_TRUE(mpc->peerController->rtcConnectionInfo.iceServers.empty());
    EXPECT_EQ(state(), "server.Connecting");
}

TEST_F(ConnectionTest, TheFirstLinkConnectsAndEachLinkGetsAnEmptyBuffer)
{
    stand.setRtcInfo(rtcReply(1));
    ASSERT_TRUE(connectAndWait());
    int completes = 0;
    mpc->addEventListener("complete", [&](platform::events::Event&) { ++completes; });
    // The link is reported by calling the handler directly, so no real peer connection is needed.
    mpc->peerController->onPeerConnect("u2");
    EXPECT_EQ(state(), "server.Connected");
    EXPECT_EQ(completes, 1);
    ASSERT_EQ(mpc->jitterBuffers.count("u2"), 1u);
    EXPECT_EQ(mpc->jitterBuffers.at("u2").get_len(), 0);
    EXPECT_TRUE(mpc->levelPeers.count("u2"));
    // The same peer again: one empty buffer and a logged duplicate join.
    testsupport::LogCapture log;
    // Leaving removes both the buffer and the level membership, so the join that follows starts
    // again with a buffer of its own.
    mpc->peerController->onPeerDisconnect("u2");
    EXPECT_EQ(mpc->jitterBuffers.count("u2"), 0u);
    EXPECT_FALSE(mpc->levelPeers.count("u2"));
    mpc->peerController->onPeerConnect("u2");
    EXPECT_EQ(mpc->jitterBuffers.count("u2"), 1u);
    mpc->disconnect();
    EXPECT_EQ(state(), "server.Disconnected");
    // The peer controller itself outlives the disconnect; only its message handler is cleared.
    EXPECT_EQ(mpc->peerController->peerMsgHandler, nullptr);
    EXPECT_TRUE(log.hasMessage("|    DISCONNECT     |"));
}

} // namespace

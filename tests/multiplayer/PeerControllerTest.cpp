/*
 * Drives a PeerController without a browser. A fake page behind ExternalInterface records each
 * outgoing call, and the tests feed in signal events, link results and Base64 texts the way the
 * page would. The local user is u7_a in level 5, which gives the id comparison and the level
 * filter something to work on. Accepted messages come out at peerMsgHandler and are stored in
 * handled and events, while refusals are seen through the log. The page has to be set before the
 * controller is created, because creation already calls it.
 */
#include "server/PeerController.h"

#include "NetFakes.h"
#include "events/RtcEvent.h"
#include "model/SignalEvent.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Base64.h"
#include "platform/runtime/Json.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/ClassFamily.h"
#include "platform/serial/Serializer.h"
#include "server/HostController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgState.h"
#include "server/ReceivedPeerMsg.h"
#include "server/SignalServer.h"
#include "support/LogCapture.h"
#include "util/NetworkRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::net::ExternalInterface;
using platform::serial::Bytes;
using platform::serial::ObjectIds;
using platform::serial::Serializer;
using server::PeerController;
using server::PeerMsg;

namespace {

// One call to the page, kept with its arguments so that order and content can be checked
// afterwards.
struct PageCall {
    std::string name;
    std::vector<ExternalInterface::Value> args;
};

// Plain Base64 is the form onPeerMsg takes in. Outgoing texts are URL-encoded on top of that, so
// the send test expects %3D where this gives =.
std::string plainText(const Bytes& bytes)
{
    return platform::runtime::Base64::encode(std::string(bytes.begin(), bytes.end()));
}

class PeerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Page and callbacks are static state, so whatever an earlier test left is cleared first.
        ExternalInterface::reset();
        ExternalInterface::setPage([this](const std::string& name, const std::vector<ExternalInterface::Value>& args) {
            calls.push_back({name, args});
            return ExternalInterface::Value();
        });
        // Puts the current registry aside until TearDown, so that what a test does to the registry
        // cannot reach other tests.
        previous = util::NetworkRegistry::swapInstance(nullptr);
        world.level = std::make_shared<nettest::NetLevel>(5);
        server::RtcConnectionInfo info;
        // The first test follows these three values into the argument of setICE.
        info.iceServers.push_back({{"turn:relay.example"}, "ann", "relay-secret"});
        peers = PeerController::create(info, ids);
        // This id decides who opens a link: u7_a is greater than u3_b and u1_c but smaller than
        // u9_z.
        peers->signalServer = std::make_shared<server::SignalServer>("u7_a");
        // get gives null when the payload is not an event, so handled grows with each message but
        // events only with event messages.
        peers->peerMsgHandler = [this](const server::ReceivedPeerMsg& msg, const std::string& from) {
            handled.push_back({msg.envelope.msgType, from});
            if (auto* event = msg.get<server::PeerMsgEvent>()) events.push_back({event->event, event->value});
        };
    }
    // The controller is released first, while the page and the registry it worked with are still
    // in place.
    void TearDown() override
    {
        peers.reset();
        ExternalInterface::reset();
        util::NetworkRegistry::swapInstance(std::move(previous));
    }

    std::vector<std::string> callNames() const
    {
        std::vector<std::string> names;
        for (const auto& c : calls) names.push_back(c.name);
        return names;
    }

    // The plain Base64 text of a message of `kind` in level 5 whose payload is `payload` (or none).
    std::string text(int32_t kind, std::optional<Bytes> payload = std::nullopt, int level = 5)
    {
        // The envelope draws its object number from sender, as a message made on another client
        // would, so building it leaves ids alone.
        auto msg = PeerMsg::create(kind, level, sender);
        msg.data = std::move(payload);
        return plainText(Serializer(sender).serialize(msg));
    }

    // Event 0 with value 32, which the last test expects back as KEY_DOWN and 32.
    std::string eventText()
    {
        return text(PeerMsg::EVENT, Serializer(sender).serialize(server::PeerMsgEvent::create(0, 32, sender)));
    }

    // The controller's own counter. It is kept apart from sender so that a test can see whether
    // reading a message moved it.
    ObjectIds ids;
    ObjectIds sender;
    std::unique_ptr<util::NetworkRegistry> previous;
    // Holds the current level. Resetting world.level puts the controller in the state of having no
    // level.
    nettest::NetWorld world;
    std::shared_ptr<PeerController> peers;
    std::vector<PageCall> calls;
    std::vector<std::pair<int, std::string>> handled;
    // The (event, value) of each handled event message, as the handler got its payload.
    std::vector<std::pair<int, int>> events;
};

// Creation alone must make the page ready: four callbacks exist, and the single call made is
// setICE, whose first argument is an array with one object per server.
TEST_F(PeerControllerTest, MadeWithThePageItRegistersTheCallbacksAndHandsOverTheRelayServers)
{
    for (const char* name : {"onPeerMsg", "onPeerConnect", "onPeerConnectFailed", "onPeerDisconnect"})
        EXPECT_TRUE(ExternalInterface::hasCallback(name)) << name;
    ASSERT_EQ(callNames(), (std::vector<std::string>{"rtcXirsys.setICE"}));
    const auto& servers = calls[0].args.at(0);
    ASSERT_TRUE(servers.is_array());
    EXPECT_EQ(servers[0]["urls"][0], "turn:relay.example");
    EXPECT_EQ(servers[0]["username"], "ann");
    EXPECT_EQ(servers[0]["credential"], "relay-secret");
}

TEST_F(PeerControllerTest, TheGreaterIdOpensTheLinkAndTheSmallerWaits)
{
    peers->signalEventHandler(model::SignalEvent(platform::runtime::Json::parse(R"({"type":"join","from":"u3_b"})")));
    // The first call is setICE from SetUp, so the link request is the second one, at index 1.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, "rtcXirsys.connectPeer");
    EXPECT_EQ(calls[1].args, (std::vector<ExternalInterface::Value>{"u3_b"}));
    // A second join of a known user changes nothing.
    peers->signalEventHandler(model::SignalEvent(platform::runtime::Json::parse(R"({"type":"join","from":"u3_b"})")));
    EXPECT_EQ(calls.size(), 2u);

    // With the roles turned round, the joining u7_a is greater than the local u3_b. The user is
    // still entered in signalPeers, but opening the link is left to the other side, so the count
    // stays at 2.
    peers->signalServer = std::make_shared<server::SignalServer>("u3_b");
    peers->signalEventHandler(model::SignalEvent(platform::runtime::Json::parse(R"({"type":"join","from":"u7_a"})")));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(peers->signalPeers, (std::vector<std::string>{"u3_b", "u7_a"}));
}

TEST_F(PeerControllerTest, APeersListNeverAddsTheLocalUserAndLinksOnlyToSmallerIds)
{
    // One entry for each outcome: u9_z is greater, so it is listed but not called; u7_a is the
    // local user and is left out; u1_c is smaller, so it is listed and called.
    peers->signalEventHandler(model::SignalEvent(platform::runtime::Json::parse(
        R"({"type":"peers","peers":[{"uuid":"u9_z"},{"uuid":"u7_a"},{"uuid":"u1_c"}]})")));
    EXPECT_EQ(peers->signalPeers, (std::vector<std::string>{"u9_z", "u1_c"}));
    EXPECT_EQ(callNames(), (std::vector<std::string>{"rtcXirsys.setICE", "rtcXirsys.connectPeer"}));
    EXPECT_EQ(calls.back().args[0], "u1_c");
}

TEST_F(PeerControllerTest, LinksAreKeptSortedAndAnnouncedOnce)
{
    std::vector<std::string> connects;
    int completes = 0;
    peers->addEventListener(events::RtcEvent::P2P_CONNECT, [&](platform::events::Event& e) {
        connects.push_back(static_cast<events::RtcEvent&>(e).peer);
    });
    peers->addEventListener("complete", [&](platform::events::Event&) { ++completes; });
    // u1 comes twice. The second time it adds no list entry and sends no event, so four calls give
    // three connects and three completes. The events keep the order of arrival while the list is
    // sorted.
    for (const char* user : {"u9", "u1", "u5", "u1"}) peers->onPeerConnect(user);
    EXPECT_EQ(peers->p2pPeers, (std::vector<std::string>{"u1", "u5", "u9"}));
    EXPECT_EQ(connects, (std::vector<std::string>{"u9", "u1", "u5"}));
    EXPECT_EQ(completes, 3);
    EXPECT_TRUE(peers->hostController->initialized);

    std::vector<std::string> gone;
    peers->addEventListener(events::RtcEvent::P2P_DISCONNECT, [&](platform::events::Event& e) {
        gone.push_back(static_cast<events::RtcEvent&>(e).peer);
    });
    testsupport::LogCapture log;
    peers->onPeerDisconnect("u5");
    // u4 never had a link. The list stays as it is and an error is logged, yet the disconnect
    // event still goes out, so listeners must cope with a user they never saw connect.
    peers->onPeerDisconnect("u4");
    EXPECT_EQ(peers->p2pPeers, (std::vector<std::string>{"u1", "u9"}));
    EXPECT_EQ(gone, (std::vector<std::string>{"u5", "u4"}));
    EXPECT_TRUE(log.hasMessage("ERROR: leaving user not found in P2P peer list:u4"));
}

TEST_F(PeerControllerTest, AFailedLinkIsRetriedOnlyByTheGreaterIdAndOnlyWhileTheUserIsThere)
{
    peers->addSignalPeer("u3_b");
    peers->addSignalPeer("u9_z");
    // Drops the calls made up to here, so that the list shows only what the two failures cause.
    calls.clear();
    peers->onPeerConnectFailed("u3_b");
    // u9_z is greater than u7_a, so the retry is that side's task. The one connectPeer expected
    // below belongs to u3_b.
    peers->onPeerConnectFailed("u9_z");
    EXPECT_EQ(callNames(), (std::vector<std::string>{"rtcXirsys.connectPeer"}));
    // Once u3_b has left, the same failure that led to a retry above must end in a warning and no
    // call.
    peers->removePeer(model::SignalEvent(platform::runtime::Json::parse(R"({"type":"leave","from":"u3_b"})")));
    calls.clear();
    testsupport::LogCapture log;
    peers->onPeerConnectFailed("u3_b");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.hasMessage("Warning: user failed to P2P connect, but they left - so give up:u3_b"));
}

TEST_F(PeerControllerTest, SendsGoOutAsUrlEncodedTextWithTheirFlag)
{
    // A new counter fixes the object number in the ping and with it the expected text. The bytes
    // 01 01 05 00 are AQEFAA== in Base64, and URL encoding turns each = into %3D.
    ObjectIds fresh;
    auto ping = PeerMsg::create(PeerMsg::HOST_PING, 5, fresh);
    auto other = PeerController::create({}, fresh);
    // SetUp's setICE call is among those removed here, so that index 0 is the broadcast.
    calls.clear();
    other->sendPeerMsg(ping, false, std::nullopt);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "rtcXirsys.broadcastP2P");
    EXPECT_EQ(calls[0].args, (std::vector<ExternalInterface::Value>{"AQEFAA%3D%3D", false}));
    // The same four bytes with a named user go through sendP2P, which takes the user between the
    // text and the flag. Without a user, broadcastP2P gets just text and flag.
    peers->sendSerializedPeerMsg({0x01, 0x01, 0x05, 0x00}, true, std::string("u3_b"));
    EXPECT_EQ(calls[1].name, "rtcXirsys.sendP2P");
    EXPECT_EQ(calls[1].args, (std::vector<ExternalInterface::Value>{"AQEFAA%3D%3D", "u3_b", true}));
}

TEST_F(PeerControllerTest, MessagesOfOtherLevelsOrWithoutALevelNeverReachTheHandler)
{
    peers->onPeerMsg(text(PeerMsg::HOST_PING, std::nullopt, 6), "u3_b");
    // Without a level there is nothing to compare the message's level with, so even a message for
    // level 5 is dropped.
    world.level.reset();
    peers->onPeerMsg(text(PeerMsg::HOST_PING), "u3_b");
    EXPECT_TRUE(handled.empty());
    // The same kind of message passes once level 5 is back, which shows that the level kept it out
    // before.
    world.level = std::make_shared<nettest::NetLevel>(5);
    peers->onPeerMsg(text(PeerMsg::HOST_PING), "u3_b");
    EXPECT_EQ(handled, (std::vector<std::pair<int, std::string>>{{PeerMsg::HOST_PING, "u3_b"}}));
}

TEST_F(PeerControllerTest, AMalformedOrHostileTextIsDroppedWholeWithOneLineAndTheNextIsHandled)
{
    auto withPayload = [&](int32_t kind, Bytes payload) { return text(kind, std::move(payload)); };
    const uint16_t stateClid = platform::serial::ClassFamily::classId("server.PeerMsgState");
    // Writes a state record by hand so that x can differ in length from the other arrays, which
    // all take their length from eid. With {1, 2} and {3} the lengths are 2 and 1, and the record
    // must be refused.
    auto stateRecord = [&](std::vector<int32_t> eid, std::vector<int32_t> x) {
        platform::serial::ByteWriter out;
        out.writeInt(sender.next());
        out.writeClassId(stateClid);
        out.writeInt(100);
        out.writeIntArray(eid);
        out.writeIntArray(x);
        out.writeIntArray(eid);
        out.writeFloatArray(std::vector<double>(eid.size(), 0.0));
        out.writeFloatArray(std::vector<double>(eid.size(), 0.0));
        out.writeIntArray(eid);
        return out.take();
    };
    // A state whose eid array claims a million entries with four bytes behind it.
    auto overLong = [&] {
        platform::serial::ByteWriter out;
        out.writeInt(sender.next());
        out.writeClassId(stateClid);
        out.writeInt(100);
        // A count is written one higher than the number of entries, so this value claims 1000000.
        out.writeInt(1000001);
        out.writeInt(1);
        return out.take();
    };
    auto bytesText = [](Bytes bytes) { return plainText(bytes); };
    struct Case {
        const char* what;
        std::string text;
        const char* log;
    };
    // The texts fail at different stages: the size limit, the Base64 decoding, the reading of the
    // envelope, the message kind, and the payload's presence, class and arrays. The last member is
    // a part of the one log line expected.
    std::vector<Case> cases = {
        {"not Base64", "@@@@", "not Base64"},
        {"empty", "", "dropped a malformed"},
        {"over 1 MiB", std::string(PeerController::MAX_TEXT_BYTES + 1, 'A'), "more than 1048576"},
        {"record ends early", bytesText({0x07, 0x0A}), "dropped a malformed"},
        {"bytes left over", bytesText({0x01, 0x01, 0x05, 0x00, 0x00}), "left over"},
        {"unknown kind 32", text(PeerMsg::ADD_ENTITY), "Error, unknown peer message type found:32"},
        {"unknown kind 5", text(5), "Error, unknown peer message type found:5"},
        {"event without payload", text(PeerMsg::EVENT), "without its payload"},
        {"event carrying a click",
         withPayload(PeerMsg::EVENT, Serializer(sender).serialize(server::PeerMsgMouse::create(1, true, 0, sender))),
         "where a server.PeerMsgEvent was expected"},
        {"unequal state arrays", withPayload(PeerMsg::ENTITY_STATE, stateRecord({1, 2}, {3})), "different lengths"},
        {"over-long count", withPayload(PeerMsg::ENTITY_STATE, overLong()), "dropped a malformed"},
    };
    ids.observe(20);
    // From here on the sender's new objects are numbered above 100, so the accepted event at the
    // end has to lift ids past 20.
    sender.observe(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        peers->onPeerMsg(c.text, "u3_b");
        // handled is not cleared between cases, so one message let through makes the later cases
        // fail as well.
        EXPECT_TRUE(handled.empty());
        EXPECT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
        // A refused message does not move this client's object counter.
        EXPECT_EQ(ids.counter(), 20);
    }
    // The event is built only now, after the counters were set, and its arrival shows that the
    // refusals before it left the controller able to receive.
    peers->onPeerMsg(eventText(), "u3_b");
    EXPECT_EQ(handled, (std::vector<std::pair<int, std::string>>{{PeerMsg::EVENT, "u3_b"}}));
    // The handler gets the payload that was checked, already read.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{server::PeerMsgEvent::KEY_DOWN, 32}}));
    EXPECT_GT(ids.counter(), 20);
}

} // namespace

#include "NetFakes.h"
#include "app/Builder.h"
#include "platform/net/ExternalInterface.h"
#include "server/HostController.h"
#include "server/PeerController.h"
#include "server/PeerMsg.h"
#include "server/SignalServer.h"
#include "support/LogCapture.h"
#include "util/NetworkRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server::HostController;
using server::PeerMsg;

namespace {

class HostElectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::net::ExternalInterface::reset();
        previous = util::NetworkRegistry::swapInstance(nullptr);
        world.level = std::make_shared<nettest::NetLevel>(5);
        auto controller = std::make_shared<nettest::RecordingController>();
        mpc = controller.get();
        world.multiplayer = controller;
        savedMode = app::Builder::mode;
        app::Builder::mode = app::Builder::PLAY_MODE;
    }
    void TearDown() override
    {
        util::NetworkRegistry::swapInstance(std::move(previous));
        app::Builder::mode = savedMode;
    }

    // A peer controller whose local player is `local`, in a level with `others`.
    HostController& player(const std::string& local, std::vector<std::string> others)
    {
        peers = server::PeerController::create({}, ids);
        peers->signalServer = std::make_shared<server::SignalServer>(local);
        mpc->levelPeers = std::move(others);
        return *peers->hostController;
    }

    // The kinds and targets sent, as "kind>peer" ("*" for all).
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const auto& s : mpc->sent) out.push_back(std::to_string(s.msg.msgType) + ">" + s.peer.value_or("*"));
        return out;
    }

    // Steps the election by `seconds` in frames of `step` (a quarter second by default: sums stay exact).
    void run(HostController& host, double seconds, double step = 0.25)
    {
        for (int i = 0; i < static_cast<int>(seconds / step + 0.5); ++i) host.think(step);
    }

    std::string state() const { return peers->hostController->fsm->stateClass->name; }

    platform::serial::ObjectIds ids;
    std::unique_ptr<util::NetworkRegistry> previous;
    nettest::NetWorld world;
    nettest::RecordingController* mpc = nullptr;
    std::shared_ptr<server::PeerController> peers;
    int savedMode = 0;
};

TEST_F(HostElectionTest, ALonePeerWithoutPingsBecomesHostAfterSixSeconds)
{
    auto& host = player("u4", {});
    EXPECT_EQ(state(), "server.Init");
    host.onConnected();
    EXPECT_EQ(state(), "server.Peer");
    {
        testsupport::LogCapture log;
        host.onConnected();
        EXPECT_TRUE(log.lines().empty());
    }
    run(host, 5.75);
    EXPECT_EQ(state(), "server.Peer");
    host.recievePing("u1");
    run(host, 5.75);
    EXPECT_EQ(state(), "server.Peer");
    testsupport::LogCapture log;
    run(host, 0.25);
    EXPECT_TRUE(log.hasMessage("We're the last one left, so we're the host now"));
    EXPECT_TRUE(host.get_isHost());
}

TEST_F(HostElectionTest, TheLowestIdHostsAtOnceWithoutVoting)
{
    auto& host = player("u1", {"u5", "u9"});
    host.onConnected();
    testsupport::LogCapture log;
    host.elect();
    EXPECT_TRUE(log.hasMessage("Noone here to vote for - we'll host"));
    EXPECT_TRUE(log.hasMessage("Skip this guy:u9 >= u1"));
    EXPECT_TRUE(host.get_isHost());
    EXPECT_TRUE(sent().empty());
}

TEST_F(HostElectionTest, WithTheHostGoneTheSecondLowestWinsAfterItsWait)
{
    // P3 (u3) votes for u1 and u2 and returns to being a peer when u2 answers.
    auto& p3 = player("u3", {"u1", "u2"});
    p3.onConnected();
    run(p3, 6.0);
    EXPECT_EQ(state(), "server.Awaiting");
    EXPECT_EQ(sent(), (std::vector<std::string>{"2>u1", "2>u2"}));
    p3.recieveVoteOK();
    EXPECT_EQ(state(), "server.Peer");

    // P2 (u2) votes for u1 only, answers P3's vote and, already waiting, starts no second election.
    mpc->sent.clear();
    auto& p2 = player("u2", {"u1", "u3"});
    p2.onConnected();
    run(p2, 6.0);
    EXPECT_EQ(sent(), (std::vector<std::string>{"2>u1"}));
    p2.recieveVote("u3");
    EXPECT_EQ(sent(), (std::vector<std::string>{"2>u1", "3>u3"}));
    EXPECT_EQ(state(), "server.Awaiting");
    // A ping while waiting does not end the wait.
    p2.recievePing("u1");
    run(p2, 3.75);
    EXPECT_EQ(state(), "server.Awaiting");
    run(p2, 0.25);
    EXPECT_TRUE(p2.get_isHost());
}

TEST_F(HostElectionTest, AHostInBuildModeOrWithoutLinksIsSilent)
{
    auto pawn = std::make_shared<nettest::NetEntity>(3);
    pawn->physics = std::make_shared<nettest::NetBody>(10, 10);
    pawn->isMine = true;
    util::NetworkRegistry::get_instance().setPawn(pawn);

    auto& host = player("u1", {});
    host.makeHost();
    ASSERT_TRUE(host.get_isHost());
    run(host, 3.0);
    EXPECT_TRUE(sent().empty());
    peers->p2pPeers = {"u2"};
    app::Builder::mode = app::Builder::BUILD_MODE;
    run(host, 3.0);
    EXPECT_TRUE(sent().empty());

    app::Builder::mode = app::Builder::PLAY_MODE;
    run(host, 2.0, 0.125);
    int pings = 0, states = 0;
    for (const auto& s : mpc->sent) {
        pings += s.msg.msgType == PeerMsg::HOST_PING;
        states += s.msg.msgType == PeerMsg::ENTITY_STATE;
        EXPECT_FALSE(s.flag);
        EXPECT_FALSE(s.peer.has_value());
    }
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(states, 16);
    // Another host's ping changes nothing but a log line.
    testsupport::LogCapture log;
    host.recievePing("u0");
    EXPECT_TRUE(log.hasMessage("HOST ERROR: 'u0' is pinging me, but *I'm* the host!"));
    EXPECT_TRUE(host.get_isHost());
}

TEST_F(HostElectionTest, APeerSendsOnlyItsOwnPawnsAndNothingWithoutThem)
{
    auto& host = player("u5", {"u1"});
    host.onConnected();
    run(host, 1.0, 0.125);
    EXPECT_TRUE(sent().empty());
    auto mine = std::make_shared<nettest::NetEntity>(3);
    mine->physics = std::make_shared<nettest::NetBody>(1, 2);
    mine->isMine = true;
    auto shared = std::make_shared<nettest::NetEntity>(4);
    shared->physics = std::make_shared<nettest::NetBody>(1, 2);
    util::NetworkRegistry::get_instance().setPawn(mine);
    util::NetworkRegistry::get_instance().setShared(shared);
    run(host, 0.125, 0.125);
    ASSERT_EQ(sent(), (std::vector<std::string>{"9>*"}));
    platform::serial::ObjectIds other;
    auto payload = platform::serial::Serializer(other).unserialize<server::PeerMsgState>(*mpc->sent[0].msg.data);
    EXPECT_EQ(payload.eid, (std::vector<int32_t>{3}));
}

TEST_F(HostElectionTest, VotesAndAnswersOutsideTheirStatesChangeNothingButAreAnswered)
{
    auto& host = player("u5", {"u9"});
    host.recieveVote("u9");
    EXPECT_EQ(sent(), (std::vector<std::string>{"3>u9"}));
    EXPECT_EQ(state(), "server.Init");
    EXPECT_TRUE(mpc->sent[0].flag);
    // An answer before the first link still makes a peer.
    host.recieveVoteOK();
    EXPECT_EQ(state(), "server.Peer");
    host.disconnect();
    EXPECT_EQ(state(), "server.Dead");
    mpc->sent.clear();
    host.recievePing("u1");
    host.recieveVoteOK();
    host.elect();
    run(host, 10.0);
    EXPECT_EQ(state(), "server.Dead");
    host.recieveVote("u9");
    EXPECT_EQ(sent(), (std::vector<std::string>{"3>u9"}));
    EXPECT_EQ(state(), "server.Dead");
}

} // namespace

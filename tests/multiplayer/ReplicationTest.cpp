/*
 * Checks what a MultiplayerController does with the messages of its peers. States are judged by
 * frame in handleStateUpdate, wait in a ring per peer and are applied by later calls of think,
 * while key and mouse input takes effect at once. An entity id in a state is the sender's own:
 * pawnMap turns it into the id of the local copy, and shared entities keep their id but obey only
 * the host. SetUp enters the peers u2 and u3 by hand beside the local user u5. Frame counter,
 * registry and remote key states are global, so TearDown puts them back or clears them.
 */
#include "NetFakes.h"
#include "game/World.h"
#include "platform/app/Clock.h"
#include "platform/net/ExternalInterface.h"
#include "server/HostController.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgVector.h"
#include "server/ReceivedPeerMsg.h"
#include "server/SignalServer.h"
#include "support/LogCapture.h"
#include "ui/KeyHandler.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using server::MultiplayerController;
using server::PeerMsg;
using server::PeerMsgState;
using util::ReplicationPolicy;

namespace {

class ReplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::net::ExternalInterface::reset();
        previous = util::NetworkRegistry::swapInstance(nullptr);
        world.level = std::make_shared<nettest::NetLevel>(5);
        // The age of a state is measured with this global frame. Starting from 0 lets the tests
        // use fixed frame numbers, and the saved value is put back in TearDown.
        savedFrame = game::World::frame;
        game::World::frame = 0;
        mpc = MultiplayerController::create(ids);
        mpc->peerController = server::PeerController::create({}, ids);
        // Of u2, u3 and u5 the lowest id is u2, so u2 counts as the host until a ping or makeHost
        // says otherwise.
        mpc->peerController->signalServer = std::make_shared<server::SignalServer>("u5");
        for (const char* peer : {"u2", "u3"}) {
            mpc->levelPeers[peer] = true;
            // The ring holds three states. handleStateUpdate needs it in place for the peer, just
            // as the level peers are entered here.
            mpc->jitterBuffers.emplace(peer, MultiplayerController::StateRing(3));
        }
    }
    void TearDown() override
    {
        // The controller is released while the registry it worked with is still the current one.
        mpc.reset();
        util::NetworkRegistry::swapInstance(std::move(previous));
        game::World::frame = savedFrame;
        // The key states live in a static container that swapping the registry does not touch.
        ui::KeyHandler::remoteKeyStates.clear();
    }

    // Registers the entity so that a state can find it by id. The policy of its class then decides
    // who may move it.
    std::shared_ptr<nettest::NetEntity> entity(int id, nettest::NetClass& cls, double x = 0, double y = 0)
    {
        auto e = std::make_shared<nettest::NetEntity>(id, &cls);
        e->physics = std::make_shared<nettest::NetBody>(x, y);
        util::NetworkRegistry::get_instance().registerEntity(e);
        return e;
    }

    // Builds a state whose entries all have the same values, with y one above x. The scratch
    // counter keeps the test's own ids from moving.
    static PeerMsgState state(int f, std::vector<int32_t> eids, int x = 100)
    {
        platform::serial::ObjectIds scratch;
        auto s = PeerMsgState::create(f, scratch);
        for (int32_t id : eids) s.appendEntry(id, x, x + 1, 2.0, 3.0, 45);
        return s;
    }

    static double xOf(const std::shared_ptr<nettest::NetEntity>& e) { return e->physics->get_pos().x; }

    // at throws for a peer without a ring, so a wrong name fails the test and does not quietly add
    // an empty ring.
    int ringLength(const std::string& peer) { return mpc->jitterBuffers.at(peer).get_len(); }

    platform::serial::ObjectIds ids;
    std::unique_ptr<util::NetworkRegistry> previous;
    nettest::NetWorld world;
    std::shared_ptr<MultiplayerController> mpc;
    int savedFrame = 0;
    nettest::NetClass pawnClass{ReplicationPolicy::Pawn};
    nettest::NetClass sharedClass{ReplicationPolicy::Shared};
    nettest::NetClass plainClass{ReplicationPolicy::None};
};

TEST_F(ReplicationTest, StatesOutOfOrderOrOutOfDateAreRefused)
{
    struct Step {
        int frame;
        int f;
        bool accepted;
        const char* log;
    };
    // Repeating f 12 is accepted while 11 after 12 is skipped, so only a lower number is out of
    // order. The age 5 at frame 23 is 23 - 18, counted from the last accepted state and not from
    // f. The last step shows that a gap of 40 frames does not by itself cause a refusal.
    const std::vector<Step> steps = {
        // The first state is judged against frame 0: at frame 12 it is 12 frames old.
        {12, 10, false, "age:12"}, {14, 10, true, nullptr},
        {16, 12, true, nullptr},   {17, 11, false, "-----------SKIPPED OUT OF ORDER FRAME---------"},
        {18, 12, true, nullptr},   {23, 13, false, "age:5"},
        {25, 14, true, nullptr},   {65, 15, true, nullptr},
    };
    int accepted = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.frame);
        game::World::frame = s.frame;
        testsupport::LogCapture log;
        mpc->handleStateUpdate(state(s.f, {1}), "u2");
        if (s.accepted) ++accepted;
        EXPECT_EQ(mpc->lastPeerFrame["u2"], s.accepted ? s.f : mpc->lastPeerFrame["u2"]);
        if (s.log) {
            EXPECT_TRUE(log.hasMessage(s.log));
        }
        if (s.log && std::string(s.log).rfind("age:", 0) == 0) {
            // The age is the last line of a refusal.
            const std::string& last = log.lines().back();
            // Cuts off what stands before the first colon and space, leaving the age text to
            // compare.
            EXPECT_EQ(last.substr(last.find(": ") + 2), s.log);
        }
        // Refused states must not change the length. Five steps are accepted in all, but the ring
        // stays at 3 from the third one on.
        EXPECT_EQ(ringLength("u2"), std::min(accepted, 3));
    }
}

TEST_F(ReplicationTest, TheJitterRingKeepsTheNewestThreeAndEachTickAppliesOnePerPeer)
{
    auto mine = entity(7, pawnClass);
    mine->isMine = true;
    auto copy2 = entity(-2, pawnClass);
    auto copy3 = entity(-3, pawnClass);
    // Both peers and the local player call their pawn 7. The maps lead u2's 7 to -2 and u3's 7 to
    // -3, while the local 7 must stay where it is.
    mpc->pawnMap["u2"][7] = -2;
    mpc->pawnMap["u3"][7] = -3;
    // Four states with x from 10 to 40 enter a ring of three, so the one with 10 is lost and the
    // first tick applies 20.
    for (int i = 1; i <= 4; ++i) mpc->handleStateUpdate(state(i, {7}, i * 10), "u2");
    mpc->handleStateUpdate(state(1, {7}, 500), "u3");
    EXPECT_EQ(ringLength("u2"), 3);

    // Moves deltaStart back by delta seconds, so that think sees that much time gone by without
    // the test having to wait.
    auto tick = [&](double delta) {
        mpc->deltaStart = platform::app::Clock::getTimer() / 1000.0 - delta;
        mpc->think();
    };
    // A quarter of a second still applies one state per peer, and the accumulator ends at 0, so
    // surplus time is not made up with more states.
    tick(0.25);
    EXPECT_EQ(mpc->stateAccumulator, 0);
    EXPECT_EQ(xOf(copy2), 20);
    EXPECT_EQ(xOf(copy3), 500);
    EXPECT_EQ(xOf(mine), 0);
    // 0.05 seconds is too short for another state, so 20 stays. The next 0.05 brings the sum to
    // 0.1 and 30 is applied; the tick of 0.1 after it is enough by itself for 40.
    tick(0.05);
    EXPECT_EQ(xOf(copy2), 20);
    tick(0.05);
    EXPECT_EQ(xOf(copy2), 30);
    tick(0.1);
    EXPECT_EQ(xOf(copy2), 40);
    EXPECT_EQ(ringLength("u2"), 0);
    EXPECT_EQ(static_cast<nettest::NetBody&>(*copy2->physics).rot, 45);
}

TEST_F(ReplicationTest, QueuedStatesKeepWhatTheyWereGivenWhileLaterStatesReuseTheRingsRoom)
{
    auto& ring = mpc->jitterBuffers.at("u2");
    mpc->handleStateUpdate(state(1, {7}, 10), "u2");
    // A state taken out and still held is not written over by later ones.
    auto held = ring.shift();
    ASSERT_TRUE(held);
    // Longer and shorter states in turn, several times round the ring.
    for (int f = 2; f <= 8; ++f)
        mpc->handleStateUpdate(state(f, f % 2 ? std::vector<int32_t>{7} : std::vector<int32_t>{7, 8, 9}, f * 10), "u2");
    // Seven more states have gone through a ring of three since this one was taken out, so any
    // storage still shared with the ring would show up here.
    EXPECT_EQ(held->f, 1);
    EXPECT_EQ(held->eid, std::vector<int32_t>{7});
    EXPECT_EQ(held->x, std::vector<int32_t>{10});
    // By the time 8 arrives, states 2 to 5 have been pushed out. Even frames carry three entries
    // and odd ones one, so room that is used again has to shrink as well as grow.
    for (int f = 6; f <= 8; ++f) {
        SCOPED_TRACE(f);
        auto queued = ring.shift();
        ASSERT_TRUE(queued);
        EXPECT_EQ(queued->f, f);
        EXPECT_EQ(queued->eid.size(), f % 2 ? 1u : 3u);
        // A leftover entry from a longer state would make this array too long or give it another
        // frame's value.
        EXPECT_EQ(queued->x, std::vector<int32_t>(queued->eid.size(), f * 10));
        EXPECT_EQ(queued->vy.size(), queued->eid.size());
    }
    EXPECT_EQ(ring.get_len(), 0);
}

TEST_F(ReplicationTest, APeerMovesOnlyItsOwnPawnsAndTheHostTheSharedEntities)
{
    auto mine = entity(7, pawnClass, 1, 1);
    mine->isMine = true;
    // Neither peer has a mapping for 8, so a state that names it must end in an error and not move
    // the local pawn.
    auto alsoMine = entity(8, pawnClass, 1, 1);
    alsoMine->isMine = true;
    auto copy2 = entity(-2, pawnClass, 1, 1);
    auto copy3 = entity(-3, pawnClass, 1, 1);
    auto shared = entity(40, sharedClass, 1, 1);
    auto plain = entity(50, plainClass, 1, 1);
    // Shared and registered but without a body: an entry for it is passed over without an error.
    auto bodiless = std::make_shared<nettest::NetEntity>(60, &sharedClass);
    util::NetworkRegistry::get_instance().registerEntity(bodiless);
    mpc->pawnMap["u2"][7] = -2;
    mpc->pawnMap["u3"][7] = -3;

    // moves is the entity that eid should move, or null when none should. log is a part of the
    // expected message; null means that no ERROR may be logged.
    struct Case {
        const char* what;
        std::string peer;
        int32_t eid;
        std::shared_ptr<nettest::NetEntity> moves;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"the sender's own pawn", "u3", 7, copy3, nullptr},
        {"the receiver's own pawn", "u3", 8, nullptr, "ERROR - no entity for id 8"},
        {"another peer's pawn", "u3", -2, nullptr, "ERROR - no entity for id -2"},
        {"a None entity", "u2", 50, nullptr, "which is not replicated"},
        {"a Shared entity from a non-host", "u3", 40, nullptr, "who is not the host"},
        {"a Shared entity from the lowest id", "u2", 40, shared, nullptr},
        {"an unknown id", "u2", 99, nullptr, "ERROR: got state for unknown entity:99"},
        {"a Shared entity without a body", "u2", 60, nullptr, nullptr},
    };
    std::vector<std::shared_ptr<nettest::NetEntity>> all = {mine, alsoMine, copy2, copy3, shared, plain};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the bodies back to 1, so that a move from one case is not counted in the next.
        for (auto& e : all) e->physics->moveTo(1, 1);
        testsupport::LogCapture log;
        // The refused entry does not keep the others of the same state from applying.
        mpc->applyState(c.peer, state(1, {c.eid, 7}, 300));
        for (auto& e : all) {
            // Each state also names 7, the sender's own pawn, so copy2 must move for u2 and copy3
            // for u3 in every case, whatever happens to the entry before it.
            bool expected = e == c.moves || (e == (c.peer == "u2" ? copy2 : copy3));
            EXPECT_EQ(xOf(e), expected ? 300 : 1) << e->toString();
        }
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log));
        } else {
            EXPECT_FALSE(log.contains("ERROR"));
        }
    }

    // After u3's ping u3 is the host; while this player hosts, nobody moves a Shared entity.
    mpc->pingedBy = "u3";
    mpc->applyState("u3", state(1, {40}, 400));
    EXPECT_EQ(xOf(shared), 400);
    // u2 could move this entity above because of its low id, but the ping from u3 now counts for
    // more, so the place stays at 400.
    mpc->applyState("u2", state(1, {40}, 500));
    EXPECT_EQ(xOf(shared), 400);
    mpc->peerController->hostController->makeHost();
    mpc->applyState("u3", state(1, {40}, 600));
    EXPECT_EQ(xOf(shared), 400);

    testsupport::LogCapture log;
    // u9 has no pawn map at all, which is reported with a message of its own and not as a missing
    // entity.
    mpc->applyState("u9", state(1, {8}, 700));
    EXPECT_TRUE(log.hasMessage("ERROR - got state update for peer without pawn map: u9"));
}

TEST_F(ReplicationTest, PointersAndClicksOfAPeerReachTheRegistry)
{
    auto& registry = util::NetworkRegistry::get_instance();
    mpc->handleRemoteMouseMove(server::PeerMsgVector::create(7, 10, 20, ids), "u2");
    // Its number 6 is lower than the 7 already handled, so the late position 90 is dropped and the
    // target stays at 10.
    mpc->handleRemoteMouseMove(server::PeerMsgVector::create(6, 90, 90, ids), "u2");
    EXPECT_EQ(registry.netMouseIn.at("u2").targetX, 10);
    // The same number 7 again is accepted and moves the target to 30, as equal frames are for
    // states.
    mpc->handleRemoteMouseMove(server::PeerMsgVector::create(7, 30, 40, ids), "u2");
    EXPECT_EQ(registry.netMouseIn.at("u2").targetX, 30);

    mpc->pawnMap["u2"][7] = -2;
    // 7 is the id on the sender's side; the registry must get the local copy's id, -2.
    mpc->handleRemoteMouseClick(server::PeerMsgMouse::create(1, false, 7, ids), "u2");
    EXPECT_EQ(registry.netMouseClicks.at("u2").entityId, -2);
    mpc->handleRemoteMouseClick(server::PeerMsgMouse::create(2, true, 0, ids), "u2");
    EXPECT_EQ(registry.netMouseClicks.at("u2").entityId, 0);
    EXPECT_TRUE(registry.netMouseClicks.at("u2").global);
    // A click on an entity that is none of the sender's pawns arrives as a global one.
    mpc->handleRemoteMouseClick(server::PeerMsgMouse::create(1, false, 40, ids), "u2");
    EXPECT_EQ(registry.netMouseClicks.at("u2").entityId, 0);
    // Each of the three clicks from u2 raised one event, the one turned into a global click
    // included.
    EXPECT_EQ(registry.netClickEvents, 3);
    testsupport::LogCapture log;
    // u3 has no pawn map, so its click is refused outright and the event count stays at 3, unlike
    // the unmapped id from u2 above.
    mpc->handleRemoteMouseClick(server::PeerMsgMouse::create(1, false, 7, ids), "u3");
    EXPECT_TRUE(log.hasMessage("ERROR! got mouse click from pawn with no mapping from:u3"));
    EXPECT_EQ(registry.netClickEvents, 3);
}

TEST_F(ReplicationTest, KeyEventsDriveTheRemoteKeyStatesAndEveryInputEmptiesTheBuffer)
{
    // Takes the way of a received message: ReceivedPeerMsg::read comes first, then recieve. A
    // failed ASSERT_TRUE leaves only this lambda, so the test itself goes on.
    auto send = [&](int kind, std::optional<platform::serial::Bytes> data) {
        auto msg = PeerMsg::create(kind, 5, ids);
        msg.data = std::move(data);
        auto received = server::ReceivedPeerMsg::read(std::move(msg), ids);
        ASSERT_TRUE(received);
        mpc->recieve(*received, "u2");
    };
    auto key = [&](int event, int value) {
        return platform::serial::Serializer(ids).serialize(server::PeerMsgEvent::create(event, value, ids));
    };
    mpc->handleStateUpdate(state(1, {1}), "u2");
    mpc->handleStateUpdate(state(2, {1}), "u2");
    send(PeerMsg::EVENT, key(server::PeerMsgEvent::KEY_DOWN, 32));
    // The key event came after two queued states, and none may still be waiting once it has been
    // handled.
    EXPECT_EQ(ringLength("u2"), 0);
    // A key without an entry gives null here. Releasing the key keeps its entry and just sets down
    // to false.
    auto* held = ui::KeyHandler::remoteKeyState("u2", 32);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->down);
    send(PeerMsg::EVENT, key(server::PeerMsgEvent::KEY_UP, 32));
    EXPECT_FALSE(ui::KeyHandler::remoteKeyState("u2", 32)->down);

    mpc->handleStateUpdate(state(3, {1}), "u2");
    testsupport::LogCapture log;
    // Event 9 is answered with two log lines, yet the ring is emptied just as for a key press.
    send(PeerMsg::EVENT, key(9, 0));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(ringLength("u2"), 0);

    mpc->handleStateUpdate(state(4, {1}), "u2");
    send(PeerMsg::MOUSE_CLICK,
         platform::serial::Serializer(ids).serialize(server::PeerMsgMouse::create(1, true, 0, ids)));
    EXPECT_EQ(ringLength("u2"), 0);
    log.clear();
    // ADD_ENTITY gets through read, as the assertion in send demands, and its kind is then
    // reported as unknown in the log.
    send(PeerMsg::ADD_ENTITY, std::nullopt);
    EXPECT_TRUE(log.hasMessage("Error, unknown peer message type found:32"));
}

TEST_F(ReplicationTest, SendingWhileNotConnectedIsRefusedEveryTime)
{
    // SetUp does not connect the controller, so both ways of sending are refused. The count of 2
    // shows that the warning is repeated each time.
    testsupport::LogCapture log;
    mpc->sendEvent(server::PeerMsgEvent::KEY_DOWN, 32);
    mpc->send(PeerMsg::create(PeerMsg::HOST_PING, 5, ids), false, "u2");
    EXPECT_EQ(log.count("Warning: cannot send mpc message while disconnected"), 2u);
}

TEST_F(ReplicationTest, LeavingALevelForgetsItsPeersPawnMapsAndSpawnsToReplay)
{
    auto mine = entity(-9, pawnClass);
    mine->isMine = true;
    // entity has already registered this pawn, and it must still be counted only once. The spawn
    // is also kept in the peer controller's list.
    mpc->dynamicPawnSpawn(mine, 96, 200);
    ASSERT_EQ(mpc->peerController->dynamicSpawnList.size(), 1u);
    EXPECT_EQ(util::NetworkRegistry::get_instance().pawnEntities.size(), 1u);
    // Removing one pawn has to clear both places, or its spawn would stay in the list after the
    // pawn is gone.
    mpc->cleanupNetworking(mine);
    EXPECT_TRUE(mpc->peerController->dynamicSpawnList.empty());
    EXPECT_TRUE(util::NetworkRegistry::get_instance().pawnEntities.empty());

    // Prepares the reset with another spawn, a pawn map and the host role, on top of the two level
    // peers entered by SetUp.
    mpc->dynamicPawnSpawn(entity(-10, pawnClass), 1, 1);
    mpc->pawnMap["u2"][7] = -2;
    mpc->peerController->hostController->makeHost();
    mpc->resetLevelData();
    EXPECT_TRUE(mpc->levelPeers.empty());
    EXPECT_TRUE(mpc->pawnMap.empty());
    EXPECT_TRUE(mpc->peerController->dynamicSpawnList.empty());
    // The host role ends with the level, so a player who hosted this one does not enter the next
    // as its host.
    EXPECT_FALSE(mpc->peerController->hostController->get_isHost());
}

} // namespace

/*
 * Tests the registry that connects shared nodes, entities, remote pointers and clicks with network
 * peers. The fixture swaps the process-wide registry for one of its own, and a recording
 * controller captures what would be sent. Shared-value messages name a node by its position in the
 * sorted id list, so both sending and receiving rest on the numbering that the first tests pin
 * down. A received value also names an entity, which has to be registered before the value
 * arrives.
 */
#include "util/NetworkRegistry.h"

#include "NetFakes.h"
#include "app/Builder.h"
#include "platform/serial/Serializer.h"
#include "server/PeerMsgSharedVal.h"
#include "support/LogCapture.h"
#include "util/ISharedNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using nettest::NetEntity;
using util::NetworkRegistry;

namespace {

// A shared-value node that records what the registry hands it.
class RecordingNode : public util::ISharedNode {
public:
    void evaluate(const std::shared_ptr<core::IEntity>& entity, int value, int inputIndex) override
    {
        // A null entity is recorded as id 0, so a call without one shows up as a failed comparison
        // rather than a crash.
        evaluated.push_back({entity ? entity->get_id() : 0, value, inputIndex});
    }
    int set_startVal(int value) override { return startVal = value; }

    struct Call {
        int entity;
        int value;
        int input;
        // Lets a test compare a whole list of calls with one EXPECT_EQ.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> evaluated;
    int startVal = 0;
};

class NetworkRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Takes the current instance out and keeps it for TearDown, so nothing a test registers
        // ends up in it.
        previous = NetworkRegistry::swapInstance(nullptr);
        // The registry gets only the address of this id source, which therefore has to outlive it.
        registry().objectIds = &ids;
        world.level = std::make_shared<nettest::NetLevel>(1234);
        savedMode = app::Builder::mode;
        app::Builder::mode = app::Builder::PLAY_MODE;
    }
    void TearDown() override
    {
        // The test's own registry comes back from this call and is dropped at once, while `ids`
        // still exists: fixture members are destroyed after TearDown.
        NetworkRegistry::swapInstance(std::move(previous));
        app::Builder::mode = savedMode;
    }

    static NetworkRegistry& registry() { return NetworkRegistry::get_instance(); }

    std::shared_ptr<RecordingNode> node(const std::string& uuid)
    {
        auto n = std::make_shared<RecordingNode>();
        registry().registerNode(uuid, n);
        // Registration alone does not keep a node alive, as the released-node check further down
        // relies on. Without this list a node whose return value is ignored would be gone right
        // after the call.
        kept.push_back(n);
        return n;
    }

    std::vector<int> indices(const std::vector<std::string>& order)
    {
        std::vector<int> out;
        for (const auto& id : order) out.push_back(registry().idForNode(id));
        return out;
    }

    server::PeerMsgSharedVal payloadOf(const nettest::Sent& sent)
    {
        EXPECT_EQ(sent.msg.msgType, server::PeerMsg::SHARED_VAL);
        EXPECT_EQ(sent.msg.levelId, 1234);
        EXPECT_TRUE(sent.msg.data.has_value());
        // Decoding gets a separate id source, apart from the one the registry under test uses for
        // its messages.
        platform::serial::ObjectIds other;
        return platform::serial::Serializer(other).unserialize<server::PeerMsgSharedVal>(*sent.msg.data);
    }

    std::unique_ptr<NetworkRegistry> previous;
    platform::serial::ObjectIds ids;
    nettest::NetWorld world;
    std::vector<std::shared_ptr<RecordingNode>> kept;
    int savedMode = 0;
};

TEST_F(NetworkRegistryTest, NodeIndicesFollowTheSortedIdsWhateverTheRegistrationOrder)
{
    node("b");
    node("a");
    node("c");
    EXPECT_EQ(registry().uuids, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(indices({"a", "b", "c"}), (std::vector<int>{0, 1, 2}));

    // "aa" sorts between "a" and "b", so b goes from 1 to 2 and c from 2 to 3. An index is
    // therefore good only until the next new id is registered.
    node("aa");
    EXPECT_EQ(registry().uuids, (std::vector<std::string>{"a", "aa", "b", "c"}));
    EXPECT_EQ(indices({"a", "aa", "b", "c"}), (std::vector<int>{0, 1, 2, 3}));

    // Another player whose graphs registered the same ids in another order numbers them alike.
    NetworkRegistry other;
    for (const char* id : {"c", "aa", "a", "b"}) other.registerNode(id, std::make_shared<RecordingNode>());
    for (const char* id : {"a", "aa", "b", "c"}) EXPECT_EQ(other.idForNode(id), registry().idForNode(id)) << id;
}

TEST_F(NetworkRegistryTest, AnIdIsListedOnceAndACleanedUpNodeLeavesTheNumbering)
{
    node("b");
    node("a");
    // Listing "a" a second time would push b from 1 to 2, and players with different graphs would
    // disagree on the index.
    node("a");
    EXPECT_EQ(registry().uuids, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(indices({"a", "b"}), (std::vector<int>{0, 1}));

    node("c");
    // The numbers close up after a removal: b drops from 1 to 0 and c from 2 to 1.
    registry().unregisterNode("a");
    EXPECT_EQ(registry().uuids, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(indices({"b", "c"}), (std::vector<int>{0, 1}));

    testsupport::LogCapture log;
    EXPECT_EQ(registry().idForNode("a"), -1);
    EXPECT_TRUE(log.hasMessage("ERROR: no node found for uuid:a"));
}

TEST_F(NetworkRegistryTest, AChangedValueIsRecordedAndSentToAllOrToOnePeer)
{
    // Registered in reverse, so that the sorted index of b (1) differs from its registration
    // position (0) and the payload shows which one is sent.
    node("b");
    node("a");
    nettest::RecordingController* peers = nullptr;
    {
        auto controller = std::make_shared<nettest::RecordingController>();
        // The raw pointer stays usable after this block because the world holds the controller.
        peers = controller.get();
        world.multiplayer = controller;
    }
    // No peer means everyone, a named peer means that one alone; the recorded flag is false for
    // the first and true for the second.
    registry().updateNodeState(17, "b", 4, std::nullopt);
    registry().updateNodeState(17, "a", 9, std::string("u3_b"));

    ASSERT_EQ(peers->sent.size(), 2u);
    EXPECT_FALSE(peers->sent[0].flag);
    EXPECT_FALSE(peers->sent[0].peer.has_value());
    auto toAll = payloadOf(peers->sent[0]);
    EXPECT_EQ(toAll.entity, 17);
    EXPECT_EQ(toAll.index, 1);
    EXPECT_EQ(toAll.value, 4);
    // The envelope is made before its payload.
    EXPECT_EQ(toAll.uid, peers->sent[0].msg.uid + 1);

    EXPECT_TRUE(peers->sent[1].flag);
    EXPECT_EQ(peers->sent[1].peer, std::optional<std::string>("u3_b"));
    auto toOne = payloadOf(peers->sent[1]);
    EXPECT_EQ(toOne.index, 0);
    EXPECT_EQ(toOne.value, 9);

    EXPECT_EQ(registry().nodes["b"].value, 4);
    EXPECT_EQ(registry().nodes["b"].eid, 17);
}

TEST_F(NetworkRegistryTest, WithoutControllerOrLevelAValueIsOnlyRecorded)
{
    node("a");
    registry().updateNodeState(5, "a", 3, std::nullopt);
    EXPECT_EQ(registry().nodes["a"].value, 3);

    auto controller = std::make_shared<nettest::RecordingController>();
    world.multiplayer = controller;
    // A controller is present now, but an envelope carries a level id, so without a level nothing
    // goes out while the value 6 is still stored.
    world.level.reset();
    testsupport::LogCapture log;
    registry().updateNodeState(5, "a", 6, std::nullopt);
    EXPECT_TRUE(controller->sent.empty());
    EXPECT_EQ(registry().nodes["a"].value, 6);
    EXPECT_TRUE(log.contains("No current level, shared value not sent"));

    // An id that never registered is refused and creates no record.
    world.level = std::make_shared<nettest::NetLevel>(1);
    // Controller and level are both in place here, which leaves the unknown id as the only reason
    // for the refusal.
    registry().updateNodeState(5, "zz", 6, std::nullopt);
    EXPECT_TRUE(controller->sent.empty());
    // Uses count() because nodes["zz"] would itself create the record whose absence is checked.
    EXPECT_EQ(registry().nodes.count("zz"), 0u);
    EXPECT_TRUE(log.contains("never registered"));
}

TEST_F(NetworkRegistryTest, SyncSendsOnlyNodesThatCarriedAValue)
{
    node("a");
    node("b");
    auto controller = std::make_shared<nettest::RecordingController>();
    world.multiplayer = controller;
    {
        testsupport::LogCapture log;
        // Neither node has been tied to an entity yet, so each yields one log line and no message.
        registry().syncAllNodes(std::nullopt);
        EXPECT_TRUE(controller->sent.empty());
        EXPECT_EQ(log.count("cannot sync node"), 2u);
        EXPECT_TRUE(log.hasMessage("cannot sync node a - no eid available"));
    }
    // This update gives b its entity and value, but also sends a message of its own; the list is
    // cleared so that only the sync's output is counted.
    registry().updateNodeState(8, "b", 21, std::nullopt);
    controller->sent.clear();
    registry().syncAllNodes(std::string("u9"));
    // Node a still has no entity and is skipped, so the single message is for b at index 1.
    ASSERT_EQ(controller->sent.size(), 1u);
    EXPECT_EQ(controller->sent[0].peer, std::optional<std::string>("u9"));
    auto payload = payloadOf(controller->sent[0]);
    EXPECT_EQ(payload.entity, 8);
    EXPECT_EQ(payload.index, 1);
    EXPECT_EQ(payload.value, 21);
}

TEST_F(NetworkRegistryTest, AReceivedValueReachesItsNodeByModeAndBadOnesChangeNothing)
{
    auto a = node("a");
    auto b = node("b");
    auto entity = std::make_shared<NetEntity>(17);
    registry().registerEntity(entity);

    // Index 1 is b. In play mode the value is evaluated on the node at once, with -1 as the input
    // index, and the record takes over value and entity.
    registry().handleSharedValueUpdate(server::PeerMsgSharedVal::create(17, 1, 5, ids));
    EXPECT_EQ(b->evaluated, (std::vector<RecordingNode::Call>{{17, 5, -1}}));
    EXPECT_EQ(registry().nodes["b"].value, 5);
    EXPECT_EQ(registry().nodes["b"].eid, 17);

    // In build mode the same kind of message sets the node's start value instead, and evaluate()
    // is not called.
    app::Builder::mode = app::Builder::BUILD_MODE;
    registry().handleSharedValueUpdate(server::PeerMsgSharedVal::create(17, 0, 7, ids));
    EXPECT_TRUE(a->evaluated.empty());
    EXPECT_EQ(a->startVal, 7);

    struct Case {
        int entity;
        int index;
        const char* log;
    };
    // Two nodes make 0 and 1 the valid indices, so 2 and -1 lie just outside on either side. The
    // last case has a valid index but an entity that was not registered.
    const std::vector<Case> refused = {
        {17, 2, "ERROR - nodeInfo not found for uuid:null"},
        {17, -1, "ERROR - nodeInfo not found for uuid:null"},
        {99, 0, "ERROR - entity not found in shared value update for id:99"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.log);
        testsupport::LogCapture log;
        // 40 is used nowhere else in this test, so a refused value that got through would show in
        // the checks below.
        registry().handleSharedValueUpdate(server::PeerMsgSharedVal::create(c.entity, c.index, 40, ids));
        EXPECT_TRUE(log.hasMessage(c.log));
        EXPECT_EQ(registry().nodes["a"].value, 7);
        EXPECT_EQ(a->startVal, 7);
        EXPECT_EQ(b->evaluated.size(), 1u);
    }

    // A node that was released meanwhile is not called.
    kept.clear();
    // The fixture's list and this local both own the node, so both have to let go. Its id stays
    // registered, which is why index 0 still resolves and the log names "a" rather than null.
    a.reset();
    testsupport::LogCapture log;
    registry().handleSharedValueUpdate(server::PeerMsgSharedVal::create(17, 0, 3, ids));
    EXPECT_TRUE(log.hasMessage("ERROR - nodeInfo not found for uuid:a"));
}

TEST_F(NetworkRegistryTest, EntitiesAreSharedOrPawnsAndLeaveEveryTableWhenForgotten)
{
    auto shared = std::make_shared<NetEntity>(3);
    auto pawn = std::make_shared<NetEntity>(4);
    registry().registerEntity(shared);
    registry().registerEntity(pawn);
    registry().setShared(shared);
    registry().setPawn(pawn);
    // Making a shared entity a pawn takes it out of the shared list, and repeating the call adds
    // no second entry. The pawn list keeps the order of the calls: pawn, then shared.
    registry().setPawn(shared);
    registry().setPawn(shared);
    EXPECT_TRUE(registry().sharedEntities.empty());
    ASSERT_EQ(registry().pawnEntities.size(), 2u);
    EXPECT_EQ(registry().pawnEntities[0], pawn);
    EXPECT_EQ(registry().pawnEntities[1], shared);

    // Clearing or removing what is not there is no error.
    auto stranger = std::make_shared<NetEntity>(4);
    // The stranger has the pawn's id, 4, but is a different object. Removal has to go by object,
    // or it would take the real entity 4 out of the table.
    registry().clearSharing(stranger);
    registry().unregisterEntity(stranger);
    EXPECT_EQ(registry().entityById(4), pawn);

    // One call clears both the id table and the pawn list, leaving only the other pawn.
    registry().forgetEntity(pawn);
    EXPECT_FALSE(registry().isRegistered(4));
    EXPECT_EQ(registry().pawnEntities, (std::vector<NetworkRegistry::EntityPtr>{shared}));

    testsupport::LogCapture log;
    registry().dumpEntities();
    EXPECT_TRUE(log.hasMessage("***** NetworkRegistry entities *****"));
    EXPECT_TRUE(log.hasMessage("[3] -> [NetEntity 3]"));
}

TEST_F(NetworkRegistryTest, ARemotePointerEasesHalfWayPerReadUntilItSettles)
{
    EXPECT_EQ(registry().getNetMouseIn("u1"), nullptr);
    EXPECT_FALSE(registry().isPeerNetMouseInDirty("u1"));

    // The first position of a peer is taken as it is, since there is no earlier one to ease from,
    // so nothing is dirty.
    registry().setNetMouseIn("u1", 0, 10);
    auto* first = registry().getNetMouseIn("u1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, 10);
    EXPECT_FALSE(first->dirty);

    registry().setNetMouseIn("u1", 100, 10);
    EXPECT_TRUE(registry().isNetMouseInDirty());
    const std::vector<double> reads = {50, 75, 87.5, 93.75, 96.875, 98.4375, 99.21875};
    for (size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(registry().isPeerNetMouseInDirty("u1"));
        // Reading moves the pointer half of the remaining way, so it must be called exactly once
        // per expected value. From 0 towards 100 the sixth read leaves 1.5625 and stays dirty; the
        // seventh leaves 0.78125 and settles, without jumping to 100.
        auto* info = registry().getNetMouseIn("u1");
        EXPECT_DOUBLE_EQ(info->x, reads[i]);
        EXPECT_EQ(info->dirty, i + 1 < reads.size());
    }
    EXPECT_FALSE(registry().isNetMouseInDirty());

    registry().setNetMouseOut(12, -3);
    EXPECT_TRUE(registry().netMouseOutDirty);
    EXPECT_EQ(registry().netMouseOut.x, 12);
    EXPECT_EQ(registry().netMouseOut.y, -3);
}

TEST_F(NetworkRegistryTest, ALaterClickReplacesAnUnconsumedOneAndBothAreCounted)
{
    testsupport::LogCapture log;
    registry().setNetClickIn("u2", 1, false, -3);
    registry().setNetClickIn("u2", 2, true, 0);
    EXPECT_TRUE(log.hasMessage("process incoming mouse click from u2 - event:2 global:true eid:0"));
    EXPECT_EQ(registry().netClickEvents, 2);
    auto click = registry().takeNetClick("u2");
    ASSERT_TRUE(click.has_value());
    EXPECT_EQ(click->event, 2);
    EXPECT_TRUE(click->global);
    // Each take lowers the count by one. Two clicks arrived and the second replaced the first, so
    // one take leaves the count at 1 with nothing waiting.
    EXPECT_EQ(registry().netClickEvents, 1);
    EXPECT_FALSE(registry().takeNetClick("u2").has_value());

    registry().setNetMouseIn("u2", 4, 4);
    registry().setNetClickIn("u2", 1, false, 0);
    // Forgetting a peer drops its pointer and its waiting click together.
    registry().forgetPeer("u2");
    EXPECT_EQ(registry().getNetMouseIn("u2"), nullptr);
    EXPECT_FALSE(registry().takeNetClick("u2").has_value());
}

} // namespace

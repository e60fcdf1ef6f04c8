/*
 * Drives the shared value, player check and player count nodes on small graphs built from JSON,
 * with no real network. Each test adds its graph to the class of two pawns, ids 11 and 12, calls
 * evaluate or think itself, then reads what the recorder nodes put in the global hits() and what a
 * recording controller kept as sent. The node registry, the Builder flags and the hits are shared
 * by the whole process, so the fixture gives every test its own registry and an empty hit list. A
 * test that expects messages has to call connect() before it evaluates.
 */
#include "logic/multiplayer/MultiplayerNodes.h"

#include "NetFakes.h"
#include "events/RtcEvent.h"
#include "logic/GraphFixture.h"
#include "logic/multiplayer/PlayerCheck.h"
#include "logic/multiplayer/PlayerCount.h"
#include "logic/multiplayer/SharedValue.h"
#include "platform/serial/Serializer.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/PeerMsgSharedVal.h"
#include "server/SignalServer.h"
#include "support/LogCapture.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using graphtest::hits;
using graphtest::Value;
using logic::multiplayer::PlayerCheck;
using logic::multiplayer::SharedValue;
using util::NetworkRegistry;

namespace {

// An entity class with a replication policy that records whether a node made it networked.
class NetClass : public graphtest::TestClass {
public:
    explicit NetClass(int policy) : TestClass("Player", 9), policy(policy) { }
    int get_replicationPolicy() const override { return policy; }
    bool get_networkEnabled() const override { return networkEnabled; }
    void set_networkEnabled(bool value) override { networkEnabled = value; }
    // Public and read afresh by the getter, so a test can change the policy after the graph is
    // built and the next validate() sees it.
    int policy;
    // Starts false, so finding it true after a graph was added shows that a node called the
    // setter.
    bool networkEnabled = false;
};

// An entity of such a class whose reset permission the test sets.
class NetPawn : public graphtest::TestEntity {
public:
    NetPawn(graphtest::TestClass* cls, int id) : TestEntity(cls, id) { }
    bool get_canReset() const override { return canReset; }
    // True by default, so resetAll drops the values kept for this entity. A test that wants a
    // value to survive sets it to false first.
    bool canReset = true;
};

class MultiplayerNodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphtest::registerTestNodes();
        logic::multiplayer::registerMultiplayerNodes();
        // Sets the existing registry aside, so that the lists of uuids and nodes hold only what
        // this test registers.
        previous = NetworkRegistry::swapInstance(nullptr);
        // The registry keeps just the address of ids, so ids has to live until TearDown has taken
        // this registry out again.
        NetworkRegistry::get_instance().objectIds = &ids;
        app::Builder::playOnly = true;
        savedMode = app::Builder::mode;
        app::Builder::mode = app::Builder::PLAY_MODE;
        hits().clear();
        world.level = std::make_shared<nettest::NetLevel>(1);
        cls = std::make_unique<NetClass>(util::ReplicationPolicy::Pawn);
        a = std::make_shared<NetPawn>(cls.get(), 11);
        b = std::make_shared<NetPawn>(cls.get(), 12);
        // A peer's message names its entity by id alone. Registering the pawns lets
        // handleSharedValueUpdate reach pawn 12.
        NetworkRegistry::get_instance().registerEntity(a);
        NetworkRegistry::get_instance().registerEntity(b);
    }
    void TearDown() override
    {
        // Nodes are cleaned up while this test's registry is still installed, because a shared
        // block takes its own entry out of the registry on cleanup. After the swap below it would
        // meet the restored one.
        cls->cleanupBehaviors();
        logic::Node::cleanupAll();
        NetworkRegistry::swapInstance(std::move(previous));
        app::Builder::playOnly = false;
        app::Builder::mode = savedMode;
    }

    // A Shared Block "sv" (start value `start`) whose output feeds a recorder tagged "out".
    SharedValue& sharedBlock(int start = 0)
    {
        Value nodes = Value::array();
        nodes.push_back(graphtest::node(
            "logic.multiplayer.SharedValue", "5f00aa", 0, 0,
            Value{{"inputCount", 2}, {"name", "Shared Block"}, {"startVal", start}, {"tag", "counter"}}));
        nodes.push_back(graphtest::node("test.Recorder", "rec", 100, 0, Value{{"tag", "out"}}));
        Value links = Value::array();
        links.push_back(graphtest::link("5f00aa", 0, "rec", 0));
        cls->addBehaviorsFromJSON(graphtest::graph(nodes, links));
        // The component's map is keyed by node pointer, so the cast on the key tells the block
        // from the recorder. The returned reference points into the graph of cls and must not be
        // used after that graph is gone.
        for (const auto& [key, n] : cls->behaviorComponent->nodes)
            if (auto* sv = dynamic_cast<SharedValue*>(key)) return *sv;
        throw std::runtime_error("no shared block");
    }

    std::vector<int> outputs() const
    {
        // Keeps the order of arrival and drops the entity; a test that needs to know who fired
        // reads hits() directly.
        std::vector<int> values;
        for (const auto& h : hits()) values.push_back(h.value);
        return values;
    }

    // The values of the shared-value messages sent, as (entity, value).
    std::vector<std::pair<int, int>> sentValues() const
    {
        std::vector<std::pair<int, int>> out;
        // Decoding uses an id table of its own, so reading the messages back leaves the fixture's
        // ids alone.
        platform::serial::ObjectIds other;
        // peers is null until connect() has run.
        for (const auto& s : peers->sent) {
            auto p = platform::serial::Serializer(other).unserialize<server::PeerMsgSharedVal>(*s.msg.data);
            out.push_back({p.entity, p.value});
        }
        return out;
    }

    void connect()
    {
        // The world's shared pointer keeps the controller alive after this function returns. peers
        // only looks at it, and goes stale if world.multiplayer is replaced.
        auto controller = std::make_shared<nettest::RecordingController>();
        peers = controller.get();
        world.multiplayer = controller;
    }

    std::unique_ptr<NetworkRegistry> previous;
    platform::serial::ObjectIds ids;
    nettest::NetWorld world;
    nettest::RecordingController* peers = nullptr;
    // Declared before the pawns and so destroyed after them, since they are built with a raw
    // pointer to it.
    std::unique_ptr<NetClass> cls;
    std::shared_ptr<NetPawn> a;
    std::shared_ptr<NetPawn> b;
    int savedMode = 0;
};

// Building the graph is enough for all of this: the block registers itself and switches its class
// to networked before anything is evaluated.
TEST_F(MultiplayerNodesTest, ASharedBlockRegistersUnderItsNodeIdAndNetworksItsClass)
{
    auto& sv = sharedBlock(3);
    EXPECT_EQ(sv.name, std::optional<std::string>("Shared Block"));
    // The order gives the input numbers the other tests pass to evaluate: 0 sets the value, 1 adds
    // to it.
    EXPECT_EQ(sv.inputNames, (std::vector<std::string>{"send", "+"}));
    EXPECT_EQ(sv.outputNames, (std::vector<std::string>{"network"}));
    EXPECT_EQ(sv.iconName, "update.png");
    EXPECT_EQ(sv.get_startVal(), 3);
    EXPECT_EQ(sv.get_tag(), std::optional<std::string>("counter"));
    EXPECT_TRUE(cls->networkEnabled);
    EXPECT_EQ(sv.uuid, "5f00aa");
    EXPECT_EQ(NetworkRegistry::get_instance().uuids, (std::vector<std::string>{"5f00aa"}));
    EXPECT_EQ(logic::NodeRegistry::instance().entry("logic.multiplayer.SharedValue")->group, "Multiplayer");

    // A new id (a pasted graph) renames the registration; a cleaned-up node leaves the numbering.
    sv.set_id(std::string("0000"));
    EXPECT_EQ(NetworkRegistry::get_instance().uuids, (std::vector<std::string>{"0000"}));
    sv.cleanup();
    EXPECT_TRUE(NetworkRegistry::get_instance().uuids.empty());
    EXPECT_TRUE(NetworkRegistry::get_instance().nodes.empty());
}

TEST_F(MultiplayerNodesTest, SendAndPlusSetTheEntitysValueAndOnlyChangesGoToThePeers)
{
    connect();
    auto& sv = sharedBlock(10);
    sv.evaluate(a, 4, 0);
    sv.evaluate(a, 4, 0);
    sv.evaluate(b, 2, 1);
    // An unchanged value still fires the output, it is just not sent. a is set to 4 twice, giving
    // two outputs and one message; b has no value yet, so "+" starts from the start value: 10 + 2
    // = 12.
    EXPECT_EQ(outputs(), (std::vector<int>{4, 4, 12}));
    EXPECT_EQ(sentValues(), (std::vector<std::pair<int, int>>{{11, 4}, {12, 12}}));
    EXPECT_EQ(sv.valueFor(*a), 4);
    EXPECT_EQ(sv.valueFor(*b), 12);

    // Each entity remembers what it sent: a changing to b's last sent value is still sent.
    sv.evaluate(a, 12, 0);
    EXPECT_EQ(sentValues().back(), (std::pair<int, int>{11, 12}));
    EXPECT_EQ(peers->sent.size(), 3u);
    // Setting the start value's equal on a fresh entity sends nothing.
    auto c = std::make_shared<NetPawn>(cls.get(), 13);
    sv.evaluate(c, 10, 0);
    EXPECT_EQ(peers->sent.size(), 3u);
    // The output fires here too, although nothing went out.
    EXPECT_EQ(outputs().back(), 10);
}

TEST_F(MultiplayerNodesTest, AValueFromAPeerArrivesOnTheOutputWithoutGoingBack)
{
    connect();
    auto& sv = sharedBlock();
    auto& registry = NetworkRegistry::get_instance();
    // The message carries the entity id, the block's number in the registry and the value. The
    // receiving side turns the number back into the node.
    registry.handleSharedValueUpdate(server::PeerMsgSharedVal::create(12, registry.idForNode(sv.uuid), 7, ids));
    EXPECT_EQ(hits().size(), 1u);
    EXPECT_EQ(hits()[0].value, 7);
    EXPECT_EQ(hits()[0].entity, 12);
    EXPECT_EQ(sv.valueFor(*b), 7);
    // A received value must not be sent on, or two clients would keep passing it back and forth.
    EXPECT_TRUE(peers->sent.empty());

    app::Builder::mode = app::Builder::BUILD_MODE;
    // In build mode the same kind of message changes the block's start value instead, and the
    // output stays silent. The number 0 finds the block because it is the sole node registered.
    registry.handleSharedValueUpdate(server::PeerMsgSharedVal::create(12, 0, 9, ids));
    EXPECT_EQ(sv.get_startVal(), 9);
    EXPECT_EQ(hits().size(), 1u);
}

TEST_F(MultiplayerNodesTest, WithoutAControllerTheBlockIsALocalNumber)
{
    auto& sv = sharedBlock(1);
    sv.evaluate(a, 5, 0);
    sv.evaluate(a, 1, 1);
    // Set to 5, then 5 + 1 = 6; the start value 1 plays no part once a value has been set.
    EXPECT_EQ(outputs(), (std::vector<int>{5, 6}));
    // The registry's entry for the node follows the latest value even with no controller to send
    // it.
    EXPECT_EQ(NetworkRegistry::get_instance().nodes["5f00aa"].value, 6);

    testsupport::LogCapture log;
    // A null entity is logged and goes no further, so the count below stays at the two outputs
    // from above.
    sv.evaluate(nullptr, 5, 0);
    EXPECT_TRUE(log.hasMessage("evaluate called with null entity!"));
    EXPECT_EQ(outputs().size(), 2u);
}

TEST_F(MultiplayerNodesTest, ResetsForgetResettableEntitiesAndPutOneBackToTheStart)
{
    auto& sv = sharedBlock(2);
    sv.evaluate(a, 5, 0);
    sv.evaluate(b, 6, 0);
    b->canReset = false;
    // Resetting one entity keeps its entry and writes the start value 2 into it, whereas resetAll
    // below removes the entry, so valueFor then returns nullopt. b keeps its 6 because it may not
    // be reset.
    sv.resetEntity(*a);
    EXPECT_EQ(sv.valueFor(*a), 2);
    logic::Node::resetAll(false);
    EXPECT_EQ(sv.valueFor(*a), std::nullopt);
    EXPECT_EQ(sv.valueFor(*b), 6);
    // An entity without an entry stays without one.
    auto c = std::make_shared<NetPawn>(cls.get(), 13);
    sv.resetEntity(*c);
    EXPECT_EQ(sv.valueFor(*c), std::nullopt);
}

// The local output needs both conditions, an entity that is mine and a class with the Pawn policy.
// a meets both, b is not mine, and notPawn is mine but of a Shared class, so the last two go to
// remote.
TEST_F(MultiplayerNodesTest, PlayerCheckSendsOnlyTheLocalPlayersOwnPawnToLocal)
{
    Value nodes = Value::array();
    nodes.push_back(graphtest::node("logic.multiplayer.PlayerCheck", "pc", 0, 0, Value{{"outputCount", 2}}));
    nodes.push_back(graphtest::node("test.Recorder", "local", 100, 0, Value{{"tag", "local"}}));
    nodes.push_back(graphtest::node("test.Recorder", "remote", 100, 50, Value{{"tag", "remote"}}));
    Value links = Value::array();
    links.push_back(graphtest::link("pc", 0, "local", 0));
    links.push_back(graphtest::link("pc", 1, "remote", 0));
    cls->addBehaviorsFromJSON(graphtest::graph(nodes, links));
    PlayerCheck* check = nullptr;
    for (const auto& [key, n] : cls->behaviorComponent->nodes)
        if (auto* pc = dynamic_cast<PlayerCheck*>(key)) check = pc;
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->outputNames, (std::vector<std::string>{"local", "remote"}));

    a->isMine = true;
    // Declared before notPawn, which holds its address, so it is destroyed after it.
    NetClass other(util::ReplicationPolicy::Shared);
    auto notPawn = std::make_shared<NetPawn>(&other, 20);
    notPawn->isMine = true;
    check->evaluate(a, 1, 0);
    check->evaluate(b, 2, 0);
    check->evaluate(notPawn, 3, 0);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& h : hits()) got.push_back({h.node, h.value});
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"local", 1}, {"remote", 2}, {"remote", 3}}));

    check->validate();
    EXPECT_FALSE(check->errorMessage.has_value());
    // Changed on the live class: validate() looks at the policy again on each call, so the same
    // node that passed a moment ago now reports an error.
    cls->policy = util::ReplicationPolicy::None;
    check->validate();
    EXPECT_EQ(check->errorMessage,
              std::optional<std::string>("This block only works with multiplayer: Player objects"));
}

TEST_F(MultiplayerNodesTest, PlayerCountFiresOnceForEachChangeOfThePlayers)
{
    // A real controller this time, since the node has to see peers join and leave, which the
    // recording one does not model.
    auto mpc = server::MultiplayerController::create(ids);
    world.multiplayer = mpc;
    Value nodes = Value::array();
    nodes.push_back(
        graphtest::node("logic.multiplayer.PlayerCount", "game", 0, 0, Value{{"inputCount", 0}, {"tag", "game"}}));
    nodes.push_back(graphtest::node("logic.multiplayer.PlayerCount", "level", 0, 50,
                                    Value{{"inputCount", 0}, {"levelOnly", true}}));
    nodes.push_back(graphtest::node("test.Recorder", "all", 100, 0, Value{{"tag", "all"}}));
    nodes.push_back(graphtest::node("test.Recorder", "here", 100, 50, Value{{"tag", "here"}}));
    Value links = Value::array();
    links.push_back(graphtest::link("game", 0, "all", 0));
    links.push_back(graphtest::link("level", 0, "here", 0));
    cls->addBehaviorsFromJSON(graphtest::graph(nodes, links));
    // Hands over the hits and clears them, so each check sees only what fired since the previous
    // one.
    auto fired = [&] {
        std::vector<std::pair<std::string, int>> got;
        for (const auto& h : hits()) got.push_back({h.node, h.value});
        hits().clear();
        return got;
    };
    // Nothing before the connection is up.
    cls->think(a, 0);
    EXPECT_TRUE(fired().empty());

    // The connection is staged by hand: the peer controller and its signal server have to be in
    // place before the complete event goes out, and the peer joins after it.
    mpc->peerController = server::PeerController::create({}, ids);
    mpc->peerController->signalServer = std::make_shared<server::SignalServer>("u5");
    platform::events::Event complete("complete");
    mpc->dispatchEvent(complete);
    mpc->peerController->onPeerConnect("u2");
    mpc->addLevelPeer("u2");
    cls->think(a, 0);
    cls->think(a, 0);
    // The count includes the local player: this client and u2 make 2. The second think finds no
    // change and fires nothing.
    EXPECT_EQ(fired(), (std::vector<std::pair<std::string, int>>{{"all", 2}, {"here", 2}}));
    mpc->removeLevelPeer("u2");
    cls->think(b, 0);
    // u2 left the level but is still connected, so the level count falls from 2 to 1 while the
    // game count stays at 2 and is silent. This is b's first think, so the last count is
    // remembered by the node and not for each entity.
    EXPECT_EQ(fired(), (std::vector<std::pair<std::string, int>>{{"here", 1}}));
}

} // namespace

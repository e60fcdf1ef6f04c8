/*
 * Builds a one-class graph in which Keyboard nodes feed recorders, injects key events between
 * frames, and compares the recorded hits with exact entity, output and frame offsets. A key event
 * alone records nothing: the signals appear when a following frames() call polls the node. The
 * expected offsets therefore count from game::World::frame + 1, read just before those frames run.
 * The tests share static state in Recorder::hits, ui::KeyHandler and the frame counter, so several
 * clear the hits between phases.
 */
#include "logic/triggers/Keyboard.h"

#include "TriggerFixture.h"

// The Keyboard trigger fed by real key events through the stage and the keyboard dispatcher: one "down" per
// press or repeats gated by the shared delay counter, "up" on release, the key code's registration, resets by
// persistence and the release of a deleted node.

using namespace triggertest;
using logic::triggers::Keyboard;

namespace {

class KeyboardTest : public TriggerTest {
protected:
    // Class "Keyed" (id 1): Keyboard "k" ("down" -> recorder input 0, "up" -> input 1); entities 10 and 11
    // (or only 10).
    std::shared_ptr<Keyboard> setUpKeys(Value keys, bool twoEntities = true, const std::string& persistence = "none")
    {
        cls = makeClass(1, "Keyed");
        cls->set_persistence(persistence);
        addGraph(*cls, {node("k", Keyboard::TYPE, 0, 2, keys), recorder("r")},
                 {link("k", 0, "r", 0), link("k", 1, "r", 1)});
        std::vector<Value> records = {entityRecord(10, 1, 1, 1)};
        if (twoEntities) records.push_back(entityRecord(11, 1, 4, 1));
        // The level comes last because its records refer to class id 1, which must already exist
        // with its graph.
        loadLevel(3, records);
        return nodeOf<Keyboard>(*cls, "k");
    }
    // (entity, output, frame) of every signal, frames counted from `from`.
    std::vector<std::tuple<int, int, int>> signals(int from)
    {
        std::vector<std::tuple<int, int, int>> out;
        // The input index can stand for the Keyboard output because setUpKeys links output 0 to
        // input 0 and output 1 to input 1.
        for (const auto& h : got("r")) out.emplace_back(h.entityId, h.input, h.frame - from);
        return out;
    }
    std::shared_ptr<core::EntityClass> cls;
};

using KeySignals = std::vector<std::tuple<int, int, int>>;

} // namespace

TEST_F(KeyboardTest, HeldKeySendsOneDownPerEntityAndReleaseOneUp)
{
    auto keys = setUpKeys({{"keyCode", 37}, {"repeats", false}, {"delay", 0}});
    EXPECT_EQ(keys->get_status(), "Left");
    frames(2);
    EXPECT_FALSE(keys->get_active()) << "idle until a key event";
    press(SDLK_LEFT);
    const int from = game::World::frame + 1;
    frames(4);
    release(SDLK_LEFT);
    frames(3);
    // The four held frames are offsets 0 to 3, so a release after them shows up as output 1 at
    // offset 4.
    EXPECT_EQ(signals(from), (KeySignals{{10, 0, 0}, {11, 0, 0}, {10, 1, 4}, {11, 1, 4}}));
    EXPECT_FALSE(keys->get_active()) << "idle again once every entity had its up";
    for (const auto& h : got("r")) EXPECT_EQ(h.value, 1);
}

// The counter starts full, so the first poll fires at once. With delay 2 and two entities, polls
// run 10, 11, 10, 11 and so on, and every third one fires: poll 0 is entity 10 in frame 0, poll 3
// is 11 in frame 1, poll 6 is 10 in frame 3. Without repeats, entity 10 stops advancing the
// counter after its down, so 11 needs two polls of its own and fires in frame 2.
TEST_F(KeyboardTest, RepeatsFollowTheSharedDelayCounter)
{
    struct Case {
        bool repeats;
        int delay;
        bool two;
        KeySignals downs; // in 8 frames of a held key
    };
    const std::vector<Case> cases = {
        // One entity, delay 2: every third poll.
        {true, 2, false, {{10, 0, 0}, {10, 0, 3}, {10, 0, 6}}},
        // Two entities share the counter: their downs alternate.
        {true, 2, true, {{10, 0, 0}, {11, 0, 1}, {10, 0, 3}, {11, 0, 4}, {10, 0, 6}, {11, 0, 7}}},
        // Delay 0: every poll.
        {true,
         0,
         false,
         {{10, 0, 0}, {10, 0, 1}, {10, 0, 2}, {10, 0, 3}, {10, 0, 4}, {10, 0, 5}, {10, 0, 6}, {10, 0, 7}}},
        // Without repeats the stored delay still gates each entity's first down.
        {false, 2, true, {{10, 0, 0}, {11, 0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.repeats ? "repeats" : "once") + " delay " + std::to_string(c.delay) +
                     (c.two ? " two entities" : " one entity"));
        setUpKeys({{"keyCode", 32}, {"repeats", c.repeats}, {"delay", c.delay}}, c.two);
        frames(1);
        press(SDLK_SPACE);
        const int from = game::World::frame + 1;
        frames(8);
        EXPECT_EQ(signals(from), c.downs);
        TearDown();
        // SetUp() must follow even the last case, because gtest runs TearDown() once more when the
        // test ends.
        SetUp();
    }
}

TEST_F(KeyboardTest, EntityCreatedWhileTheKeyIsHeldGetsItsOwnDown)
{
    setUpKeys({{"keyCode", 37}}, false);
    press(SDLK_LEFT);
    frames(2);
    ASSERT_EQ(entitiesOf("r"), (std::vector<int>{10}));
    Recorder::hits.clear();
    auto late = cls->createEntity(300, 32, false);
    late->set_id(12);
    late->key = "late";
    current()->insert(late);
    const int from = game::World::frame + 1;
    frames(2);
    // Entity 10 is missing although the key is still held: its down was already sent, and that
    // memory is kept per entity.
    EXPECT_EQ(signals(from), (KeySignals{{12, 0, 0}}));
}

TEST_F(KeyboardTest, KeyChangeMovesTheRegistration)
{
    auto keys = setUpKeys({{"keyCode", 37}}, false);
    keys->set_keyCode(38);
    EXPECT_EQ(keys->get_status(), "Up");
    // The whole map entry goes, not just the handler in it, since this node was the only one on
    // code 37.
    EXPECT_EQ(ui::KeyHandler::localHandlers.count(37), 0u);
    ASSERT_EQ(ui::KeyHandler::localHandlers.count(38), 1u);
    press(SDLK_LEFT);
    frames(2);
    EXPECT_TRUE(got("r").empty());
    release(SDLK_LEFT);
    press(SDLK_UP);
    frames(1);
    EXPECT_EQ(entitiesOf("r"), (std::vector<int>{10}));
}

// The key is never released here, so a second down can only come from the node having forgotten
// who already had one. That happens with "none", while "global" keeps the memory through the
// reset.
TEST_F(KeyboardTest, ResetForgetsHeldEntitiesByPersistence)
{
    for (const std::string persistence : {"none", "global"}) {
        SCOPED_TRACE(persistence);
        setUpKeys({{"keyCode", 37}}, true, persistence);
        press(SDLK_LEFT);
        frames(2);
        Recorder::hits.clear();
        logic::Node::resetAll(false);
        frames(2);
        const std::vector<int> again = persistence == "none" ? std::vector<int>{10, 11} : std::vector<int>{};
        EXPECT_EQ(entitiesOf("r"), again);
        TearDown();
        SetUp();
    }
}

TEST_F(KeyboardTest, DeletedNodeLeavesTheOtherOnTheSameKeyFiring)
{
    cls = makeClass(1, "Keyed");
    addGraph(*cls,
             {node("a", Keyboard::TYPE, 0, 2, {{"keyCode", 37}}),
              node("b", Keyboard::TYPE, 0, 2, {{"keyCode", 37}}, 0, 50), recorder("ra"), recorder("rb", 50)},
             {link("a", 0, "ra", 0), link("b", 0, "rb", 0)});
    loadLevel(3, {entityRecord(10, 1, 1, 1)});
    auto a = nodeOf<Keyboard>(*cls, "a");
    ASSERT_EQ(ui::KeyHandler::localHandlers.at(37)->size(), 2u);
    a->cleanup();
    a->cleanup(); // a second delete changes nothing
    ASSERT_EQ(ui::KeyHandler::localHandlers.count(37), 1u);
    ASSERT_EQ(ui::KeyHandler::localHandlers.at(37)->size(), 1u);
    // The count alone would not show which node stayed, so the pointers are compared.
    EXPECT_EQ(ui::KeyHandler::localHandlers.at(37)->front().get(), nodeOf<Keyboard>(*cls, "b").get());
    // Drops the test's own reference, so it does not keep the deleted node alive through the reset
    // and level load below.
    a.reset();
    logic::Node::resetAll(false);
    loadLevel(4, {entityRecord(20, 1, 1, 1)});
    press(SDLK_LEFT);
    frames(2);
    EXPECT_TRUE(got("ra").empty());
    EXPECT_EQ(entitiesOf("rb"), (std::vector<int>{20}));
}

TEST_F(KeyboardTest, StoredSettingsOfTheWrongKindAreLoggedAndDefaulted)
{
    // The capture has to exist before the graph is built, because the message is logged while the
    // node reads its settings.
    testsupport::LogCapture log;
    auto keys = setUpKeys({{"keyCode", Value::object()}, {"repeats", true}, {"delay", 3}}, false);
    EXPECT_EQ(keys->get_keyCode(), 0);
    EXPECT_EQ(keys->get_status(), "");
    EXPECT_TRUE(keys->repeats);
    EXPECT_EQ(keys->delay, 3);
    // The counter starts at the delay, not at 0, which lets the first poll after a press fire
    // without waiting.
    EXPECT_EQ(keys->ticks, 3);
    EXPECT_EQ(log.count("unable to deserialize property:keyCode"), 1u);
    auto saved = keys->data();
    EXPECT_EQ(saved["keyCode"], 0);
    EXPECT_EQ(saved["repeats"], true);
    EXPECT_EQ(saved["delay"], 3);
}

TEST_F(KeyboardTest, PawnOfAnotherPlayerFollowsThatPlayersKeysOnly)
{
    cls = makeClass(1, "Pawn");
    // Set before the graph is added: the checks below expect the node among the networked handlers
    // before a level is loaded.
    cls->set_replicationPolicy(2);
    addGraph(*cls, {node("k", Keyboard::TYPE, 0, 2, {{"keyCode", 37}}), recorder("r")},
             {link("k", 0, "r", 0), link("k", 1, "r", 1)});
    auto keys = nodeOf<Keyboard>(*cls, "k");
    EXPECT_TRUE(keys->networkEnabled);
    EXPECT_EQ(ui::KeyHandler::networkedHandlers.count(37), 1u);
    EXPECT_EQ(ui::KeyHandler::localHandlers.count(37), 0u);
    loadLevel(3, {entityRecord(10, 1, 1, 1), entityRecord(11, 1, 4, 1)});
    // 10 is this player's pawn; 11 is steered by peer "p2".
    auto remote = entity(11);
    remote->isMine = false;
    // The same peer id must be passed to remoteKeyHandler below, as it ties the remote key to this
    // pawn.
    remote->peerController = "p2";
    ASSERT_TRUE(entity(10)->isMine);
    // This computer's key acts on its own pawn only.
    press(SDLK_LEFT);
    const int from = game::World::frame + 1;
    frames(2);
    release(SDLK_LEFT);
    frames(2);
    EXPECT_EQ(signals(from), (KeySignals{{10, 0, 0}, {10, 1, 2}}));
    EXPECT_FALSE(keys->get_active());
    // The peer's key acts on the peer's pawn only, and remote polling stops once its up has been sent.
    Recorder::hits.clear();
    // Goes straight to the handler instead of through the stage, and makes the node active at
    // once, before a frame has run.
    ui::KeyHandler::remoteKeyHandler("p2", 37, true);
    EXPECT_TRUE(keys->get_active());
    const int remoteFrom = game::World::frame + 1;
    frames(2);
    ui::KeyHandler::remoteKeyHandler("p2", 37, false);
    frames(2);
    EXPECT_EQ(signals(remoteFrom), (KeySignals{{11, 0, 0}, {11, 1, 2}}));
    EXPECT_FALSE(keys->remoteActive);
    EXPECT_FALSE(ui::KeyHandler::remoteKeyState("p2", 37)->active);
}

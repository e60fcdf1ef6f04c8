// The Ease node: each curve at its steps with "done" on the target, the end of a Sine ease, eases that
// finish early by truncation, eases that never start, a target changed while running, a restart from "done",
// durations of 0 or below, an unknown curve, independent entities, resets and the kept curve objects.

#include "logic/logic/Ease.h"

#include "LogicFixture.h"
#include "platform/tween/Elastic.h"

namespace logictest {
namespace {

// Runs an ease node between recorders and checks the integers it sends, step by step. The start
// value goes in at input 0 and the target at input 1; once both are there and differ, each polled
// frame advances the ease by one step for the entities in that frame. Output 0 carries the
// truncated value and output 1 a 1 when the target is reached. The running state is kept per
// entity, so eases of several entities go on side by side and a reset removes them.
class EaseTest : public LogicTest {
protected:
    void build(Value stored)
    {
        read(graph(Value::array({node("logic.logic.Ease", "e", 0, 0, std::move(stored)), recorder("out", 500, 0),
                                 recorder("done", 500, 100)}),
                   Value::array({link("e", 0, "out", 0), link("e", 1, "done", 0)})));
    }
    logic::logic::Ease& ease() { return *nodeById<logic::logic::Ease>("e"); }
    void start(int from, int to, const core::EntityPtr& e = nullptr)
    {
        send("e", from, 0, e);
        send("e", to, 1, e);
    }
    void polls(int n, const std::vector<core::EntityPtr>& entities = {})
    {
        // An empty list stands for the fixture's own entity; a test with several entities must
        // name all that should advance in the frame.
        for (int i = 0; i < n; ++i) frame(entities.empty() ? std::vector<core::EntityPtr>{entity} : entities);
    }
};

TEST_F(EaseTest, EachCurveAtItsStepsEndsOnTheTargetWithDone)
{
    // Values are cut, not rounded. Quadratic at step 5 of 10 is 1001 x 0.5 x 0.5 = 250.25, sent as
    // 250; Sine at step 1 of 4 is 100 x (1 - cos 22.5°) = 7.6, sent as 7.
    struct Case {
        const char* easing;
        int from, to, duration;
        std::vector<int> sent;
    } cases[] = {
        {"Quadratic", 0, 1001, 10, {10, 40, 90, 160, 250, 360, 490, 640, 810, 1001}},
        {"Cubic", 0, 1001, 10, {1, 8, 27, 64, 125, 216, 343, 512, 729, 1001}},
        {"Exponential", 0, 1001, 10, {1, 3, 7, 15, 31, 62, 125, 250, 500, 1001}},
        {"Sine", 0, 100, 4, {7, 29, 61, 100}},
        {"Bounce", 0, 100, 4, {2, 23, 52, 100}},
        {"Linear", 20, 24, 4, {21, 22, 23, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.easing);
        // Each row builds a graph with the same node ids, so the old nodes and what they recorded
        // have to go first.
        cls->cleanupBehaviors();
        hits().clear();
        build(Value{{"easing", c.easing}, {"duration", c.duration}});
        start(c.from, c.to);
        // Three polls more than the curve has steps show that nothing follows the target and that
        // "done" is sent once.
        polls(static_cast<int>(c.sent.size()) + 3);
        EXPECT_EQ(got("out"), c.sent);
        EXPECT_EQ(got("done"), std::vector<int>{1});
    }
}

TEST_F(EaseTest, LinearOverAHundredStepsAndThenIdle)
{
    build(Value{{"easing", "Linear"}, {"duration", 100}});
    start(0, 100);
    polls(100);
    std::vector<int> expected;
    for (int i = 1; i <= 100; ++i) expected.push_back(i);
    EXPECT_EQ(got("out"), expected);
    EXPECT_EQ(got("done"), std::vector<int>{1});
    polls(5);
    EXPECT_EQ(got("out").size(), 100u);
    // A finished ease keeps its state entry and is only marked inactive; a reset is what removes
    // the entry.
    EXPECT_EQ(ease().stateOf(entity)->active, false);
}

TEST_F(EaseTest, DownToZeroFinishesEarlyByTruncation)
{
    build(Value{{"easing", "Linear"}, {"duration", 100}});
    start(10, 0);
    polls(95);
    auto sent = got("out");
    // Step n gives 10 - n / 10. Step 90 is exactly 1, and step 91 is 0.9, which is cut to 0 and
    // equals the target, so the ease ends nine steps before its duration.
    ASSERT_EQ(sent.size(), 91u);
    EXPECT_EQ(sent.front(), 9);
    EXPECT_EQ(sent[89], 1);
    EXPECT_EQ(sent.back(), 0);
    EXPECT_EQ(got("done"), std::vector<int>{1});
}

TEST_F(EaseTest, EaseStartsOnlyWithBothEndsDifferent)
{
    build(Value{{"easing", "Linear"}, {"duration", 10}});
    send("e", 5, 1);
    polls(3);
    EXPECT_TRUE(hits().empty());
    send("e", 5, 0);
    polls(3);
    EXPECT_TRUE(hits().empty());
    // A start of -999 does not begin an ease although it differs from the target 9. The 8 sent
    // afterwards does: its first step is 8.1, cut to 8.
    send("e", -999, 0);
    send("e", 9, 1);
    polls(3);
    EXPECT_TRUE(hits().empty());
    send("e", 8, 0);
    polls(1);
    EXPECT_EQ(got("out"), std::vector<int>{8});
}

TEST_F(EaseTest, TargetSetToTheStartWhileRunningEndsAtTheNextStep)
{
    build(Value{{"easing", "Linear"}, {"duration", 10}});
    start(0, 100);
    polls(2);
    // Equal ends never start an ease, but they do end a running one: from 0 to 0 the next step
    // gives 0, which is the target, so "done" follows at once.
    send("e", 0, 1);
    polls(3);
    EXPECT_EQ(got("out"), (std::vector<int>{10, 20, 0}));
    EXPECT_EQ(got("done"), std::vector<int>{1});
}

TEST_F(EaseTest, FlowFromDoneStartsTheNextEase)
{
    // done -> back (Number, start 40) -> "from" of the ease and -> there (Number, start 0) -> "to".
    read(graph(
        Value::array({node("logic.logic.Ease", "e", 0, 0, Value{{"easing", "Linear"}, {"duration", 2}}),
                      recorder("out", 500, 0), node("logic.logic.Value", "back", 100, 100, Value{{"startVal", 40}}),
                      node("logic.logic.Value", "there", 200, 200, Value{{"startVal", 0}})}),
        Value::array({link("e", 0, "out", 0), link("e", 1, "back", 1), link("back", 0, "e", 0),
                      link("back", 0, "there", 1), link("there", 0, "e", 1)})));
    // The second step reaches 20 and its "done" sets 40 and then 0 on the same node, within that
    // step. The ease must not mark itself finished after sending, or it would stop the new run,
    // whose two steps are 20 and 0.
    start(0, 20);
    polls(4);
    EXPECT_EQ(got("out"), (std::vector<int>{10, 20, 20, 0}));
}

TEST_F(EaseTest, DurationOfZeroOrBelowSendsTheTargetAtOnce)
{
    // Neither duration can serve as the divisor for a step's share of the curve, so the target is
    // sent without one, and the later polls do not repeat it.
    for (int duration : {0, -5}) {
        SCOPED_TRACE(duration);
        cls->cleanupBehaviors();
        hits().clear();
        build(Value{{"easing", "Quadratic"}, {"duration", duration}});
        start(3, 50);
        polls(3);
        EXPECT_EQ(got("out"), std::vector<int>{50});
        EXPECT_EQ(got("done"), std::vector<int>{1});
    }
}

TEST_F(EaseTest, UnknownCurveIsLoggedAtEveryStepAndSendsTheLastValue)
{
    build(Value{{"easing", "Wobbly"}, {"duration", 4}});
    // Capturing starts after the graph is read, so the count of three comes from the three steps
    // alone. No value is computed, so the last one, here the start 0, is sent each time.
    testsupport::LogCapture logs;
    start(0, 10);
    polls(3);
    EXPECT_EQ(got("out"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(logs.count("Invalid ease type:Wobbly"), 3u);
    EXPECT_TRUE(got("done").empty());
}

TEST_F(EaseTest, EntitiesRunTheirOwnEasesAndResetsDropThem)
{
    build(Value{{"easing", "Linear"}, {"duration", 10}});
    auto other = place(cls, 2);
    start(0, 100);
    start(50, 0, other);
    polls(2, {entity, other});
    EXPECT_EQ(got("out", 1), (std::vector<int>{10, 20}));
    EXPECT_EQ(got("out", 2), (std::vector<int>{45, 40}));

    logic::Node::resetAllForEntity(*other);
    EXPECT_EQ(ease().stateOf(other), std::nullopt);
    EXPECT_TRUE(ease().stateOf(entity)->active);
    // A reset drops every ease, whatever the class's persistence.
    cls->persistence = core::EntityClass::PERSIST_GLOBAL;
    logic::Node::resetAll(false);
    EXPECT_EQ(ease().stateOf(entity), std::nullopt);
    polls(2, {entity, other});
    EXPECT_EQ(got("out").size(), 4u);
}

TEST_F(EaseTest, NewNodeDefaultsAndItsOwnKeptCurves)
{
    auto made = logic::NodeRegistry::instance().create("logic.logic.Ease", *cls, nullptr);
    auto& fresh = static_cast<logic::logic::Ease&>(*made);
    EXPECT_EQ(fresh.easing, "Quadratic");
    EXPECT_EQ(fresh.duration, 100);
    EXPECT_TRUE(fresh.get_active());
    EXPECT_TRUE(fresh.isTrigger);

    build(Value{{"easing", "Elastic"}, {"duration", 4}});
    start(0, 100);
    // The last step has to land on the target even for a curve that swings past it on the way.
    polls(4);
    EXPECT_EQ(got("out").back(), 100);
    EXPECT_EQ(got("done"), std::vector<int>{1});
    // The node's elastic curve keeps the amplitude of the change it eased; another node's is untouched.
    auto& mine = static_cast<platform::tween::Elastic&>(*ease().easeElastic);
    auto& theirs = static_cast<platform::tween::Elastic&>(*fresh.easeElastic);
    EXPECT_EQ(mine.amplitude(), 100);
    EXPECT_DOUBLE_EQ(theirs.amplitude(), 0.1);
    made->cleanup();
}

TEST_F(EaseTest, WrongKeyTypesFallBackToTheDefaults)
{
    testsupport::LogCapture logs;
    build(Value{{"easing", Value::array({"Linear"})}, {"duration", Value{{"n", 3}}}});
    EXPECT_EQ(ease().easing, "Quadratic");
    EXPECT_EQ(ease().duration, 100);
    EXPECT_EQ(logs.count("unable to deserialize property:"), 2u);
    // Saving writes the defaults now in use, so the wrong types do not return with the next load.
    Value saved = ease().data();
    EXPECT_EQ(saved["easing"], "Quadratic");
    EXPECT_EQ(saved["duration"], 100);
}

// Supplies only what the interface demands; the tests use nothing of it but its pause flag.
class PausedWorld : public game::IWorld {
public:
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 640; }
    int get_viewHeight() const override { return 384; }
};

TEST_F(EaseTest, NoStepsWhileTheGameIsPaused)
{
    build(Value{{"easing", "Linear"}, {"duration", 4}});
    start(0, 4);
    PausedWorld world;
    world.paused = true;
    game::IWorld::set_current(&world);
    polls(3);
    EXPECT_TRUE(got("out").empty());
    world.paused = false;
    polls(1);
    // The current world is a plain pointer to a local object, so it is cleared before that object
    // goes. The checks above are EXPECT and not ASSERT, because an early return would skip this
    // line.
    game::IWorld::set_current(nullptr);
    EXPECT_EQ(got("out"), std::vector<int>{1});
}

} // namespace
} // namespace logictest

// Switch and Toggle Switch: positions per entity, what passes and where, the start positions, resets by
// persistence, the panel's set_on, "next" without loop, and the live highlight rules.

#include "logic/logic/Switch.h"

#include "LogicFixture.h"
#include "logic/logic/FlipFlop.h"

namespace logictest {
namespace {

// The Switch takes "off" on input 0, "on" on input 1 and "in" on input 2. The toggle takes "next"
// on input 0 and "in" on input 1.
class SwitchTest : public LogicTest {
protected:
    void buildSwitch(int start, const core::EntityClassPtr& c = nullptr)
    {
        read(graph(Value::array({node("logic.logic.Switch", "s", 0, 0, Value{{"_startVal", start}}), recorder("r")}),
                   Value::array({link("s", 0, "r", 0)})),
             c);
    }
    // An initial state of 0 starts at the first output and 1 at the second, so initial is a
    // position counted from zero.
    void buildToggle(bool loop, int initial)
    {
        read(graph(
            Value::array({node("logic.logic.FlipFlop", "t", 0, 0, Value{{"loop", loop}, {"initialState", initial}}),
                          recorder("one", 500, 0), recorder("two", 500, 100)}),
            Value::array({link("t", 0, "one", 0), link("t", 1, "two", 0)})));
    }
    logic::logic::Switch& sw() { return *nodeById<logic::logic::Switch>("s"); }
    logic::logic::FlipFlop& toggle() { return *nodeById<logic::logic::FlipFlop>("t"); }
};

TEST_F(SwitchTest, InPassesUnchangedOnlyWhileTheEntityIsOn)
{
    // passed lists what got through over all the steps. In "on opens it" the 5 arrives while the
    // switch is closed and is lost, not held back, so only the 6 appears.
    struct Case {
        const char* what;
        int start;
        std::vector<Step> steps;
        std::vector<int> passed;
    } cases[] = {
        {"off by default", 0, {{2, 5}}, {}},
        {"on opens it", 0, {{2, 5}, {1, 0}, {2, 6}}, {6}},
        {"off closes it", 1, {{2, 1}, {0, 0}, {2, 2}}, {1}},
        {"start on passes zero and negatives", 1, {{2, 0}, {2, -4}}, {0, -4}},
        {"on and off send nothing", 1, {{1, 9}, {0, 9}, {1, 9}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cls->cleanupBehaviors();
        hits().clear();
        buildSwitch(c.start);
        for (const auto& s : c.steps) send("s", s.value, s.input);
        EXPECT_EQ(got("r"), c.passed);
    }
}

TEST_F(SwitchTest, OnForOneEntityLeavesAnotherClosed)
{
    buildSwitch(0);
    auto other = place(cls, 2);
    send("s", 0, 1);
    send("s", 3, 2);
    send("s", 4, 2, other);
    EXPECT_EQ(got("r", 1), std::vector<int>{3});
    // The second entity has no position of its own and goes by the start value 0, so its 4 is
    // stopped although the same node is open for the first.
    EXPECT_EQ(got("r", 2), std::vector<int>{});
}

TEST_F(SwitchTest, SetOnRewindsResettableEntitiesAndPersistentOnesKeepTheirPosition)
{
    auto keeper = makeClass(6, "Keeper", core::EntityClass::PERSIST_LOCAL);
    buildSwitch(1);
    buildSwitch(1, keeper);
    auto kept = place(keeper, 7);
    auto& keptSwitch = *nodeById<logic::logic::Switch>("s", keeper);
    // Both switches start on and are turned off here, so a position that survives a reset can be
    // told from the start position.
    send("s", 0, 0);
    keptSwitch.evaluate(kept, 0, 0);

    sw().set_on(true);
    // The entity's own "off" is dropped, not rewritten as "on". The 8 then passes because of the
    // start position.
    EXPECT_EQ(sw().stateOf(entity), std::nullopt);
    send("s", 8, 2);
    EXPECT_EQ(got("r"), std::vector<int>{8});

    logic::Node::resetAll(false);
    EXPECT_EQ(keptSwitch.stateOf(kept), 0);
    sw().set_on(false);
    EXPECT_FALSE(sw().get_on());
    send("s", 9, 2);
    // The list still ends with 8: after set_on(false) the start position is off, and the 9 is
    // stopped.
    EXPECT_EQ(got("r"), std::vector<int>{8});
}

TEST_F(SwitchTest, OnlyAPassedSignalLightsTheSwitchInLivePlay)
{
    buildSwitch(0);
    app::Builder::live = true;
    send("s", 1, 1);
    send("s", 1, 0);
    // Moving the switch on and off again does not light it. The 5 that goes through afterwards
    // does.
    EXPECT_FALSE(lit(&sw()));
    send("s", 1, 1);
    send("s", 5, 2);
    EXPECT_TRUE(lit(&sw()));
}

TEST_F(SwitchTest, ToggleRoutesByEntityPositionAndNextMovesIt)
{
    // In the first case 1 goes to the first output, "next" moves on, 2 goes to the second, "next"
    // wraps round and 3 goes to the first again. Without loop, three "next" signals still leave
    // the position on the second output, so the 6 arrives there.
    struct Case {
        const char* what;
        bool loop;
        int initial;
        std::vector<Step> steps;
        std::vector<int> one, two;
    } cases[] = {
        {"starts at out1 and loops", true, 0, {{1, 1}, {0, 0}, {1, 2}, {0, 0}, {1, 3}}, {1, 3}, {2}},
        {"start at 2", true, 1, {{1, 4}, {0, 0}, {1, 5}}, {5}, {4}},
        {"next sends nothing", true, 0, {{0, 7}, {0, 7}}, {}, {}},
        {"without loop it stays on out2", false, 0, {{0, 0}, {0, 0}, {0, 0}, {1, 6}}, {}, {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cls->cleanupBehaviors();
        hits().clear();
        buildToggle(c.loop, c.initial);
        testsupport::LogCapture logs;
        for (const auto& s : c.steps) send("t", s.value, s.input);
        EXPECT_EQ(got("one"), c.one);
        EXPECT_EQ(got("two"), c.two);
        // Repeated "next" signals must not move the position past the two outputs, which would be
        // logged as a missing output.
        EXPECT_FALSE(logs.contains("ERROR: no output for index"));
    }
}

TEST_F(SwitchTest, ToggleResetsByPersistenceAndIgnoresTheOneEntityReset)
{
    buildToggle(true, 0);
    send("t", 0, 0);
    logic::Node::resetAllForEntity(*entity);
    // The position moved to 1 and the reset for one entity leaves it there; the general reset
    // below removes it, and the 3 goes out at the first output again.
    EXPECT_EQ(toggle().stateOf(entity), 1);
    logic::Node::resetAll(false);
    EXPECT_EQ(toggle().stateOf(entity), std::nullopt);
    send("t", 3, 1);
    EXPECT_EQ(got("one"), std::vector<int>{3});
}

TEST_F(SwitchTest, EveryToggleInputLightsTheNodeInLivePlay)
{
    buildToggle(true, 0);
    app::Builder::live = true;
    // "next" sends nothing on, yet it lights the node, whereas the Switch lights only for a signal
    // it lets through.
    send("t", 0, 0);
    EXPECT_TRUE(lit(&toggle()));
}

} // namespace
} // namespace logictest

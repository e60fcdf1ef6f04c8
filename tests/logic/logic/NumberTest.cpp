// The Number node: per-entity numbers through "set", "+" and "in", 32-bit wrap-around, the start value in
// play-only and live builds, resets by persistence, the per-entity reset, a call without an entity and the
// saved keys.

#include "LogicFixture.h"
#include "logic/logic/Value.h"

#include <climits>

namespace logictest {
namespace {

// The node has three inputs: 0 is "set", 1 is "in" and 2 is "+". A step lists its input first and
// its value second, so {0, 5} sets 5.
class NumberTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        build(0);
    }
    // The node's one output goes straight into "r", so whatever the node sends can be read back
    // with got("r").
    void build(int startVal, const core::EntityClassPtr& c = nullptr)
    {
        read(graph(Value::array({node("logic.logic.Value", "n", 0, 0, Value{{"startVal", startVal}}), recorder("r")}),
                   Value::array({link("n", 0, "r", 0)})),
             c);
    }
    logic::logic::Value& number(const core::EntityClassPtr& c = nullptr)
    {
        return *nodeById<logic::logic::Value>("n", c);
    }
};

// The steps run in order on one entity, and sent holds what reached the recorder over the whole
// case, not just after the last step.
struct NumberCase {
    const char* what;
    int startVal;
    std::vector<Step> steps;
    std::vector<int> sent;
};

TEST_F(NumberTest, SetAddAndInSendWhatTheEntityHolds)
{
    // "+" sends its sum at once: from start value 4, adding 3 sends 7 and adding -1 sends 6. "set"
    // is silent, so 10, then "+" 5, then "in" gives 15 twice: once for the sum and once for the
    // query.
    const std::vector<NumberCase> cases = {
        {"in first sends the start value", 0, {{1, 9}}, {0}},
        {"in first with a start value", 7, {{1, 0}, {1, 0}}, {7, 7}},
        {"set sends nothing, in sends it", 0, {{0, 5}}, {}},
        {"set then in", 0, {{0, 5}, {1, 1}}, {5}},
        {"plus starts from the start value", 4, {{2, 3}, {2, -1}}, {7, 6}},
        {"plus after set", 4, {{0, 10}, {2, 5}, {1, 0}}, {15, 15}},
        {"plus wraps at 32 bits", 0, {{0, INT_MAX}, {2, 1}}, {INT_MIN}},
        {"minus wraps the other way", 0, {{0, INT_MIN}, {2, -2}}, {INT_MAX - 1}},
        {"an unknown input acts as in", 3, {{7, 1}}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The next case uses the ids "n" and "r" again, so the old nodes and the recorded values
        // go first.
        cls->cleanupBehaviors();
        hits().clear();
        build(c.startVal);
        for (const auto& s : c.steps) send("n", s.value, s.input);
        EXPECT_EQ(got("r"), c.sent);
    }
}

TEST_F(NumberTest, EachEntityKeepsItsOwnNumber)
{
    auto other = place(cls, 2);
    send("n", 5, 0);
    send("n", 3, 2, other);
    send("n", 0, 1);
    send("n", 0, 1, other);
    EXPECT_EQ(got("r", 1), std::vector<int>{5});
    // The second entity shows 3 twice because "+" sends 0 + 3 and "in" then repeats it. The first
    // entity's "set" sent nothing, so it shows a single 5.
    EXPECT_EQ(got("r", 2), (std::vector<int>{3, 3}));
}

TEST_F(NumberTest, ResetsDropNumbersOfResettableEntitiesOnly)
{
    auto keeper = makeClass(6, "Keeper", core::EntityClass::PERSIST_GLOBAL);
    build(2, keeper);
    auto kept = place(keeper, 7);
    send("n", 40, 0);
    // This class has a node "n" of its own, separate from the one in the fixture's class, so the
    // node is fetched through keeper and called directly.
    number(keeper).evaluate(kept, 50, 0);

    logic::Node::resetAll(false);
    EXPECT_EQ(number().stateOf(entity), std::nullopt);
    EXPECT_EQ(number(keeper).stateOf(kept), 50);
    // With the 40 dropped, "in" falls back to the start value 0.
    send("n", 0, 1);
    EXPECT_EQ(got("r"), std::vector<int>{0});

    // While editing every entity may be reset.
    app::Builder::mode = app::Builder::BUILD_MODE;
    logic::Node::resetAll(true);
    EXPECT_EQ(number(keeper).stateOf(kept), std::nullopt);
}

TEST_F(NumberTest, ResetForOneEntityRewindsOnlyAnEntityThatHasANumber)
{
    number().set_startVal(3);
    auto fresh = place(cls, 2);
    send("n", 40, 0);
    logic::Node::resetAllForEntity(*entity);
    logic::Node::resetAllForEntity(*fresh);
    // Unlike resetAll, which leaves no number at all, the reset for one entity writes the start
    // value over the 40.
    EXPECT_EQ(number().stateOf(entity), 3);
    EXPECT_EQ(number().stateOf(fresh), std::nullopt);
}

TEST_F(NumberTest, StartValueOverwritesRunningNumbersOnlyInLivePlay)
{
    send("n", 40, 0);
    number().set_startVal(8);
    // Outside live play the setter changes just the start value, and the entity goes on with its
    // 40.
    EXPECT_EQ(number().stateOf(entity), 40);
    EXPECT_EQ(number().get_startVal(), 8);

    app::Builder::playOnly = false;
    app::Builder::live = true;
    number().set_startVal(9);
    EXPECT_EQ(number().stateOf(entity), 9);
}

TEST_F(NumberTest, WithoutAnEntityItLogsAndSendsNothing)
{
    testsupport::LogCapture logs;
    for (int input : {0, 1, 2}) number().evaluate(nullptr, 4, input);
    EXPECT_TRUE(logs.contains("evaluate called with null entity!"));
    EXPECT_TRUE(hits().empty());
}

TEST_F(NumberTest, GoneEntityLeavesNoStateBehind)
{
    auto brief = place(cls, 2);
    send("n", 11, 0, brief);
    brief.reset();
    // A new entity never inherits the number of one that is gone.
    auto next = place(cls, 3);
    // A new object may be given the address of a freed one. A number still filed under the old
    // entity would show up here as 11.
    send("n", 0, 1, next);
    EXPECT_EQ(got("r", 3), std::vector<int>{0});
}

TEST_F(NumberTest, SavedKeysRoundTripAndAWrongTypeFallsBack)
{
    number().set_startVal(12);
    number().set_tag("lives");
    Value saved = number().data();
    EXPECT_EQ(saved["startVal"], 12);
    EXPECT_EQ(saved["tag"], "lives");

    testsupport::LogCapture logs;
    cls->cleanupBehaviors();
    // startVal is stored as an object where a number belongs. It falls back to 0 with a log line,
    // and the tag in the same record is still read. The capture above has to exist before this
    // read, because the message is logged during it.
    read(graph(Value::array({node("logic.logic.Value", "n", 0, 0, Value{{"startVal", Value{{"x", 1}}}, {"tag", "t"}})}),
               Value::array()));
    EXPECT_EQ(number().get_startVal(), 0);
    EXPECT_EQ(number().get_tag(), "t");
    EXPECT_TRUE(logs.contains("unable to deserialize property:startVal"));
}

} // namespace
} // namespace logictest

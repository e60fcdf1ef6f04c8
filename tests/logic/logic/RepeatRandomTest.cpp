// Repeater, Random and Device Check: repeat counts and their order with the downstream flow, a count changed
// from downstream, Random's range and end weights (also at the widest bounds), and the desktop output.

#include "LogicFixture.h"
#include "logic/logic/Random.h"
#include "logic/logic/Repeater.h"

#include <climits>
#include <map>

namespace logictest {
namespace {

class RepeatRandomTest : public LogicTest { };

// Recorder "a" passes its signal on to "b", so the order of hits shows how the repeats are nested.
// a, b, a, b means one repeat ran down the whole chain before the next began; sending both repeats
// to "a" first would give a, a, b, b.
TEST_F(RepeatRandomTest, RepeaterSendsEachSignalCountTimesEachFlowToItsEnd)
{
    // Input 0 sets the count and input 1 is the signal to repeat. In the last case -2 replaces the
    // saved 3, and the signal is then sent no times.
    struct Case {
        const char* what;
        Value stored;
        std::vector<Step> steps;
        std::vector<std::string> order;
    } cases[] = {
        {"a new repeater sends nothing", Value::object(), {{1, 7}}, {}},
        {"a count signal", Value::object(), {{0, 2}, {1, 7}}, {"a", "b", "a", "b"}},
        {"the saved count", Value{{"repeatCount", 3}}, {{1, 7}}, {"a", "b", "a", "b", "a", "b"}},
        {"a negative count", Value{{"repeatCount", 3}}, {{0, -2}, {1, 7}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cls->cleanupBehaviors();
        hits().clear();
        read(graph(Value::array({node("logic.logic.Repeater", "rep", 0, 0, c.stored),
                                 node("test.Recorder", "a", 100, 0, Value{{"tag", "a"}}), recorder("b")}),
                   Value::array({link("rep", 0, "a", 0), link("a", 0, "b", 0)})));
        for (const auto& s : c.steps) send("rep", s.value, s.input);
        std::vector<std::string> order;
        for (const auto& h : hits()) {
            order.push_back(h.node);
            // The repeated signal keeps its own value; neither the count nor the number of the
            // repeat is sent.
            EXPECT_EQ(h.value, 7);
        }
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(RepeatRandomTest, CountSentBackFromDownstreamChangesOnlyLaterSignals)
{
    // The recorder's output leads back to the repeater's count input, so the first repeat already
    // changes the count while the loop is still running.
    read(graph(Value::array({node("logic.logic.Repeater", "rep", 0, 0, Value{{"repeatCount", 2}}),
                             node("test.Recorder", "fb", 100, 0, Value{{"tag", "fb"}})}),
               Value::array({link("rep", 0, "fb", 0), link("fb", 0, "rep", 0)})));
    send("rep", 5, 1);
    // The loop took its count of 2 before the value 5 came back, so it still stops after two. The
    // second signal runs with 5, which makes 2 + 5 = 7 in total.
    EXPECT_EQ(got("fb").size(), 2u);
    EXPECT_EQ(nodeById<logic::logic::Repeater>("rep")->runtimeCount, 5);
    send("rep", 5, 1);
    EXPECT_EQ(got("fb").size(), 7u);
    // The count from the signal lives in runtimeCount, so the saved setting keeps its 2.
    EXPECT_EQ(nodeById<logic::logic::Repeater>("rep")->repeatCount, 2);
}

class RandomTest : public LogicTest {
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        // A fixed seed makes the draws repeatable, so the statistical limits below cannot pass in
        // one run and fail in the next.
        logic::logic::Random::seed(20261217);
    }
    void build(Value stored)
    {
        read(graph(Value::array({node("logic.logic.Random", "rnd", 0, 0, stored), recorder("r")}),
                   Value::array({link("rnd", 0, "r", 0)})));
    }
    // Returns how often each value was sent. Earlier hits are cleared first, so the counts cover
    // these draws alone.
    std::map<int, int> draw(int times)
    {
        hits().clear();
        for (int i = 0; i < times; ++i) send("rnd", 0, 0);
        std::map<int, int> counts;
        for (int v : got("r")) ++counts[v];
        return counts;
    }
};

TEST_F(RandomTest, NewNodeDrawsZeroToTenWithEndsHalfAsLikely)
{
    // Made through the registry with null data, the node shows its own defaults of 0 and 10. One
    // read from a record that lacks the keys gets 0 to 0 instead.
    auto made = logic::NodeRegistry::instance().create("logic.logic.Random", *cls, nullptr);
    auto& fresh = static_cast<logic::logic::Random&>(*made);
    EXPECT_EQ(fresh.min, 0);
    EXPECT_EQ(fresh.max, 10);
    made->cleanup();

    build(Value{{"min", 0}, {"max", 10}});
    auto counts = draw(100000);
    EXPECT_EQ(counts.begin()->first, 0);
    EXPECT_EQ(counts.rbegin()->first, 10);
    // The size has to be checked before the loops below, because counts[v] would insert a value
    // that was missing.
    EXPECT_EQ(counts.size(), 11u);
    // The nine inner values take 10000 draws each and the two ends 5000 each, which adds up to
    // 100000. The limits are 800 either way for an inner value and 600 for an end.
    const double inner = 100000.0 / 10;
    for (int v = 1; v <= 9; ++v) EXPECT_NEAR(counts[v], inner, inner * 0.08) << v;
    for (int v : {0, 10}) EXPECT_NEAR(counts[v], inner / 2, inner * 0.06) << v;
}

TEST_F(RandomTest, RangeInEitherOrderAndSignalsThatMoveIt)
{
    // A stored node without its keys has the range 0 to 0.
    build(Value::object());
    EXPECT_EQ(draw(20), (std::map<int, int>{{0, 20}}));
    cls->cleanupBehaviors();
    build(Value{{"min", 5}, {"max", 5}});
    EXPECT_EQ(draw(50), (std::map<int, int>{{5, 50}}));

    hits().clear();
    // The two signals turn the range 5 to 5 into the bounds 10 and 0, with the higher one given
    // first. They send nothing themselves, and the draws still run from 0 to 10.
    send("rnd", 10, 1);
    send("rnd", 0, 2);
    EXPECT_TRUE(got("r").empty());
    auto counts = draw(2000);
    EXPECT_EQ(counts.begin()->first, 0);
    EXPECT_EQ(counts.rbegin()->first, 10);
}

TEST_F(RandomTest, WidestBoundsStayInRangeAndReachBothHalves)
{
    // The distance between these bounds does not fit in an int, so a range computed in plain int
    // arithmetic would overflow.
    build(Value{{"min", INT_MIN}, {"max", INT_MAX}});
    auto counts = draw(1000);
    int negative = 0, positive = 0;
    for (const auto& [v, n] : counts) (v < 0 ? negative : positive) += n;
    // About 500 of the 1000 draws should fall on each side, with zero counted as positive; 350
    // leaves wide room for chance.
    EXPECT_GT(negative, 350);
    EXPECT_GT(positive, 350);
}

TEST_F(RepeatRandomTest, DeviceCheckSendsEveryValueOnDesktopOnly)
{
    read(graph(Value::array({node("logic.logic.DeviceCheck", "dc"), recorder("browser", 500, 0),
                             recorder("mobile", 500, 100), recorder("desktop", 500, 200)}),
               Value::array({link("dc", 0, "browser", 0), link("dc", 1, "mobile", 0), link("dc", 2, "desktop", 0)})));
    // Zero and a negative value are included to show that the value does not decide whether the
    // signal passes.
    for (int v : {0, -3, 12}) send("dc", v, 0);
    EXPECT_EQ(got("desktop"), (std::vector<int>{0, -3, 12}));
    EXPECT_TRUE(got("browser").empty());
    EXPECT_TRUE(got("mobile").empty());
}

} // namespace
} // namespace logictest

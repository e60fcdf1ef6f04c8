// Function and Filter: each function mode at sample angles and hundredths, the widest values, bad modes;
// each filter mode around its comparison value, per-entity comparison values, status texts and resets.

#include "LogicFixture.h"
#include "logic/logic/Filter.h"
#include "logic/logic/Function.h"

#include <climits>

namespace logictest {
namespace {

// Drives a Function or Filter node inside a real class graph and reads the outcome from Recorder
// nodes linked to its outputs. Both fixtures write a small JSON graph, let the class build it and
// push signals in with send; got then collects what the recorders put into the shared hit list.
// That list and the class's behaviours outlast a single graph, so a loop that counts hits clears
// both before it builds again. Status and saved data are read from the node itself.
class FunctionTest : public LogicTest {
protected:
    // Returns the one value the recorder got, or -12345 when it got none or several. No expected
    // result equals that number, so a silent or repeating node fails the comparison.
    int run(const std::string& mode, int value)
    {
        cls->cleanupBehaviors();
        hits().clear();
        read(graph(Value::array({node("logic.logic.Function", "f", 0, 0, Value{{"mode", mode}}), recorder("r")}),
                   Value::array({link("f", 0, "r", 0)})));
        send("f", value, 0);
        auto values = got("r");
        return values.size() == 1 ? values[0] : -12345;
    }
};

TEST_F(FunctionTest, ModesAtSampleValues)
{
    // Plain functions take degrees, arc functions take hundredths, and both give hundredths with
    // the fraction cut off: Arc Sine of 50 is asin(0.5) = 0.5236, so 52. Arc Sine works on the
    // remainder by 100, sign included: 150 acts as 50, 100 as 0, and INT_MIN as -48, which gives
    // -50. Sine of 90 is 99 because the converted angle lands just past a right angle, where the
    // sine is slightly under 1. The absolute value of INT_MIN does not fit an int, so INT_MAX is
    // expected.
    struct Case {
        const char* mode;
        int value;
        int result;
    } cases[] = {
        {"Sine", 0, 0},
        {"Sine", 30, 50},
        {"Sine", 90, 99},
        {"Sine", -90, -99},
        {"Cosine", 0, 100},
        {"Cosine", 60, 49},
        {"Tangent", 45, 100},
        {"Arc Sine", 50, 52},
        {"Arc Sine", 100, 0},
        {"Arc Sine", 150, 52},
        {"Arc Sine", -50, -52},
        {"Arc Cosine", 0, 157},
        {"Arc Tangent", 50, 46},
        {"Arc Tangent", 99, 78},
        {"Absolute Value", -7, 7},
        {"Absolute Value", INT_MIN, INT_MAX},
        {"Absolute Value", INT_MAX, INT_MAX},
        {"Arc Sine", INT_MIN, -50},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.mode, c.value), c.result) << c.mode << " of " << c.value;
    // Just past a right angle: a very large negative number.
    int tan90 = run("Tangent", 90);
    // Checked as a range because the tangent here swings widely with the tiniest change in the
    // converted angle. The bounds allow a tangent between -1.6 and -1.4 million, times 100.
    EXPECT_LT(tan90, -140000000);
    EXPECT_GT(tan90, -160000000);
}

TEST_F(FunctionTest, EveryInputIndexGivesAResult)
{
    run("Sine", 30);
    // The node record declares one input, yet index 3 is computed like index 0, so 50 arrives
    // twice.
    send("f", 30, 3);
    EXPECT_EQ(got("r"), (std::vector<int>{50, 50}));
}

TEST_F(FunctionTest, BadOrMissingModeIsLoggedAndKeepsSine)
{
    for (const Value& mode : {Value("sine"), Value(5), Value(nullptr)}) {
        SCOPED_TRACE(Json::stringify(mode));
        cls->cleanupBehaviors();
        testsupport::LogCapture logs;
        Value extra = Value::object();
        // Null stands for a record without the key, which must log once just like a bad text.
        if (!mode.is_null()) extra["mode"] = mode;
        read(graph(Value::array({node("logic.logic.Function", "f", 0, 0, extra)}), Value::array()));
        auto& f = *nodeById<logic::logic::Function>("f");
        EXPECT_EQ(f.get_mode(), "Sine");
        EXPECT_EQ(f.get_status(), "Sine");
        EXPECT_EQ(logs.count("[Function.mode] bad mode set: "), 1u);
    }
    // The node of the last round, built without a mode, is still in the class and accepts a listed
    // text.
    auto& f = *nodeById<logic::logic::Function>("f");
    f.set_mode("Arc Tangent");
    EXPECT_EQ(f.data()["mode"], "Arc Tangent");
}

class FilterTest : public LogicTest {
protected:
    // Output 0 carries the values that pass and output 1 those that fail. Each has its own
    // recorder, so a test can tell which way a value went.
    void build(Value stored)
    {
        read(graph(Value::array({node("logic.logic.Filter", "f", 0, 0, std::move(stored)), recorder("pass", 500, 0),
                                 recorder("fail", 500, 100)}),
                   Value::array({link("f", 0, "pass", 0), link("f", 1, "fail", 0)})));
    }
    logic::logic::Filter& filter() { return *nodeById<logic::logic::Filter>("f"); }
};

TEST_F(FilterTest, EachModeAroundItsComparisonValue)
{
    struct Case {
        Value mode;
        std::vector<int> pass, fail;
    } cases[] = {
        {"less than", {3}, {4, 5}},
        {"greater than", {5}, {3, 4}},
        {"equal to", {4}, {3, 5}},
        {"not equal to", {3, 5}, {4}},
        {"less than or equal to", {3, 4}, {5}},
        {"greater than or equal to", {4, 5}, {3}},
        {"sideways", {3, 4, 5}, {}},
        {nullptr, {3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Json::stringify(c.mode));
        cls->cleanupBehaviors();
        hits().clear();
        Value stored{{"gateVal", 4}};
        if (!c.mode.is_null()) stored["mode"] = c.mode;
        build(stored);
        for (int v : {3, 4, 5}) send("f", v, 0);
        EXPECT_EQ(got("pass"), c.pass);
        EXPECT_EQ(got("fail"), c.fail);
    }
}

TEST_F(FilterTest, NewFilterPassesAboveZeroAndSaysSo)
{
    // Made straight from the registry and not read into the class's graph, so the test calls
    // cleanup on it itself.
    auto made = logic::NodeRegistry::instance().create("logic.logic.Filter", *cls, nullptr);
    auto& fresh = static_cast<logic::logic::Filter&>(*made);
    EXPECT_EQ(fresh.get_status(), "greater than 0");
    EXPECT_TRUE(fresh.passes(5, 0));
    EXPECT_FALSE(fresh.passes(0, 0));
    Value saved = fresh.data();
    EXPECT_EQ(saved["mode"], "greater than");
    EXPECT_EQ(saved["gateVal"], 0);
    made->cleanup();
}

TEST_F(FilterTest, EntityComparesWithTheValueItSentUntilReset)
{
    build(Value{{"gateVal", 0}, {"mode", "greater than"}});
    auto other = place(cls, 2);
    // Input 1 stores 10 for this entity alone and sends nothing on. A 7 then fails for it, as 7 >
    // 10 is false, but passes for the other entity, which still compares with the stored 0.
    send("f", 10, 1);
    EXPECT_TRUE(hits().empty());
    EXPECT_EQ(filter().get_status(), "greater than 0");
    send("f", 7, 0);
    send("f", 7, 0, other);
    EXPECT_EQ(got("fail", 1), std::vector<int>{7});
    EXPECT_EQ(got("pass", 2), std::vector<int>{7});

    logic::Node::resetAll(false);
    EXPECT_EQ(filter().valueOf(entity), std::nullopt);
    send("f", 7, 0);
    EXPECT_EQ(got("pass", 1), std::vector<int>{7});
}

TEST_F(FilterTest, PersistentEntityKeepsItsValueAndLivePlayShowsIt)
{
    auto keeper = makeClass(6, "Keeper", core::EntityClass::PERSIST_GLOBAL);
    read(graph(Value::array({node("logic.logic.Filter", "f", 0, 0, Value{{"gateVal", 0}, {"mode", "equal to"}})}),
               Value::array()),
         keeper);
    auto kept = place(keeper, 7);
    auto& f = *nodeById<logic::logic::Filter>("f", keeper);
    app::Builder::live = true;
    // Called on the node directly because send looks nodes up in the default class, not in keeper.
    f.evaluate(kept, 4, 1);
    EXPECT_EQ(f.get_status(), "equal to 4");
    logic::Node::resetAll(false);
    EXPECT_EQ(f.valueOf(kept), 4);
    logic::Node::resetAllForEntity(*kept);
    EXPECT_EQ(f.valueOf(kept), std::nullopt);
}

TEST_F(FilterTest, SetModeRefusesTextsOutsideTheList)
{
    build(Value{{"gateVal", 1}, {"mode", "equal to"}});
    testsupport::LogCapture logs;
    filter().set_mode("Equal To");
    EXPECT_TRUE(logs.contains("[Filter.mode] bad mode set: Equal To"));
    EXPECT_EQ(filter().get_mode(), "equal to");
    filter().set_mode("less than");
    EXPECT_EQ(filter().data()["mode"], "less than");
}

} // namespace
} // namespace logictest

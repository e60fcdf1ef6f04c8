// The Logic Gate: every type over the signals of one frame and at its poll, records that go stale with the
// frame, separate records per entity, the type's effect on polling, and stored types that name nothing.

#include "logic/logic/Gate.h"

#include "LogicFixture.h"
#include "logic/NodeRegistry.h"

namespace logictest {
namespace {

using logic::logic::GateType;

// Feeds a Gate signals within chosen frames and checks what it sends to a linked recorder, either
// right on a signal or when the class polls it. The frame number in game::World is shared state
// that the tests move by hand: signals count together only within one frame and for one entity. A
// poll that should see its signals must therefore follow them with no frame step in between.
class GateTest : public LogicTest {
protected:
    // A null type leaves the key out of the record; other values, even unusable ones, are stored
    // as they are.
    void build(const Value& gateType)
    {
        Value extra = Value::object();
        if (!gateType.is_null()) extra["gateType"] = gateType;
        read(graph(Value::array({node("logic.logic.Gate", "g", 100, 0, extra), recorder("r")}),
                   Value::array({link("g", 0, "r", 0)})));
    }
    logic::logic::Gate& gate() { return *nodeById<logic::logic::Gate>("g"); }
    // The class's trigger poll for one entity in the current frame.
    void poll(const core::EntityPtr& e)
    {
        // The frame number stays put here, unlike in the fixture's frame(), which steps it first
        // and would make the gate forget the signals just sent.
        e->running = true;
        cls->think(e, 1.0);
        e->running = false;
    }
};

TEST_F(GateTest, EveryTypeOverTheSignalsOfOneFrameAndAtItsPoll)
{
    // AND fires on each signal that finds both inputs true, so a third signal brings a second hit.
    // Values 1 and 2 count as true, 0 and -999 do not. With one true input NAND and XOR hold their
    // answer until the poll, as a second signal in the same frame could still change it. XNOR with
    // both inputs true answers at once and again at its poll.
    struct Case {
        const char* type;
        std::vector<Step> signals;
        size_t firedBySignals;
        size_t firedAtPoll;
    } cases[] = {
        {"AND", {{0, 1}, {1, 1}}, 1, 0},
        {"AND", {{0, 1}, {1, 1}, {0, 2}}, 2, 0},
        {"AND", {{0, 1}, {1, 0}}, 0, 0},
        {"AND", {{0, -999}, {1, 1}}, 0, 0},
        {"OR", {{0, 0}}, 1, 0},
        {"OR", {{0, 1}, {1, 1}}, 2, 0},
        {"NAND", {{0, 1}, {1, 1}}, 0, 0},
        {"NAND", {{0, 1}}, 0, 1},
        {"NAND", {}, 0, 1},
        {"NOR", {}, 0, 1},
        {"NOR", {{0, 0}}, 1, 1},
        {"NOR", {{1, 1}}, 0, 0},
        {"XOR", {{0, 1}}, 0, 1},
        {"XOR", {{0, 1}, {1, 1}}, 0, 0},
        {"XNOR", {}, 0, 1},
        {"XNOR", {{0, 1}}, 0, 0},
        {"XNOR", {{0, 1}, {1, 2}}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " after " + std::to_string(c.signals.size()) + " signals");
        cls->cleanupBehaviors();
        hits().clear();
        build(c.type);
        ++game::World::frame;
        for (const auto& s : c.signals) send("g", s.value, s.input);
        EXPECT_EQ(got("r"), std::vector<int>(c.firedBySignals, 1));
        poll(entity);
        // The recorder was not cleared after the signals, so this is a running total: NOR with a
        // single 0 has one hit from the signal and one from the poll.
        EXPECT_EQ(got("r"), std::vector<int>(c.firedBySignals + c.firedAtPoll, 1));
    }
}

TEST_F(GateTest, SignalsOfAnEarlierFrameAreForgotten)
{
    build("AND");
    ++game::World::frame;
    send("g", 1, 0);
    ++game::World::frame;
    send("g", 1, 1);
    EXPECT_TRUE(got("r").empty());

    // A NAND's poll sees nothing of the last frame's two true inputs.
    cls->cleanupBehaviors();
    // The hit list is still empty, as the AND did not fire, so the single 1 expected below can
    // come only from the poll.
    build("NAND");
    ++game::World::frame;
    send("g", 1, 0);
    send("g", 1, 1);
    ++game::World::frame;
    poll(entity);
    EXPECT_EQ(got("r"), std::vector<int>{1});
}

TEST_F(GateTest, EntitiesKeepSeparateRecords)
{
    build("AND");
    auto other = place(cls, 2);
    ++game::World::frame;
    send("g", 1, 0);
    send("g", 1, 1, other);
    EXPECT_TRUE(got("r").empty());
    send("g", 1, 1);
    EXPECT_EQ(got("r", 1), std::vector<int>{1});
    EXPECT_TRUE(got("r", 2).empty());
}

TEST_F(GateTest, TheTypeDecidesWhetherTheGateIsPolled)
{
    auto made = logic::NodeRegistry::instance().create("logic.logic.Gate", *cls, nullptr);
    auto& fresh = static_cast<logic::logic::Gate&>(*made);
    EXPECT_EQ(fresh.get_gateType(), GateType::AND);
    EXPECT_FALSE(fresh.get_active());
    EXPECT_TRUE(fresh.isTrigger);
    EXPECT_EQ(fresh.get_status(), "AND");

    build("NAND");
    EXPECT_TRUE(gate().get_active());
    // Changing the type on an existing node must update the polling flag too, not just the status
    // text; the poll further down then yields nothing.
    gate().set_gateType(GateType::AND);
    EXPECT_FALSE(gate().get_active());
    EXPECT_EQ(gate().get_status(), "AND");
    ++game::World::frame;
    poll(entity);
    EXPECT_TRUE(got("r").empty());
    made->cleanup();
}

TEST_F(GateTest, StoredTypeThatNamesNothingLeavesAnAndGateWithItsLinks)
{
    for (const Value& bad : {Value("MAYBE"), Value(3), Value::array({"OR"})}) {
        SCOPED_TRACE(Json::stringify(bad));
        cls->cleanupBehaviors();
        hits().clear();
        testsupport::LogCapture logs;
        build(bad);
        // ASSERT stops the test here because gate() dereferences the lookup without checking it
        // for null.
        ASSERT_NE(nodeById("g"), nullptr);
        EXPECT_EQ(gate().get_gateType(), GateType::AND);
        EXPECT_EQ(logs.count("unable to deserialize property:gateType"), 1u);
        ++game::World::frame;
        send("g", 1, 0);
        send("g", 1, 1);
        EXPECT_EQ(got("r"), std::vector<int>{1});
    }
}

TEST_F(GateTest, TypeIsSavedByNameAndAMissingOneStaysAnd)
{
    build("XNOR");
    EXPECT_EQ(gate().data()["gateType"], "XNOR");
    EXPECT_EQ(gate().get_status(), "XNOR");
    cls->cleanupBehaviors();
    build(nullptr);
    EXPECT_EQ(gate().data()["gateType"], "AND");
}

} // namespace
} // namespace logictest

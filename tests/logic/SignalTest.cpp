// Signals along links: link order by canvas height with ties in the order added, depth first, re-entry, the
// missing output, trigger and mailbox polling, resets, cleanup, and the nesting limit that ends loops.

#include "GraphFixture.h"
#include "support/LogCapture.h"

#include <functional>
#include <utility>

namespace graphtest {
namespace {

using SignalTest = GraphTest;

// Makes a recorder whose tag equals its id, so hitTags() gives back node ids directly. The tag is
// written last and replaces one the caller put in extra.
Value rec(const std::string& id, double x, double y, Value extra = Value::object())
{
    extra["tag"] = id;
    return node("test.Recorder", id, x, y, extra);
}

// The sort goes by the y of the target node: low1 and low2 at 100, mid at 200, high at 300,
// although high was linked first. deep lies at 50, above them all, yet comes right after mid,
// because it is reached through mid and that flow ends before high is served.
TEST_F(SignalTest, LinksServedByCanvasHeightTiesInOrderAddedEachFlowEndingBeforeTheNext)
{
    // src fans out to four recorders; "low1" and "low2" tie in height; "mid" feeds "deep" below it.
    Value nodes = Value::array({rec("src", 0, 0), rec("high", 100, 300), rec("low1", 100, 100), rec("mid", 100, 200),
                                rec("low2", 100, 100), rec("deep", 200, 50, Value{{"quiet", true}})});
    nodes[2]["quiet"] = true;
    nodes[4]["quiet"] = true;
    nodes[1]["quiet"] = true;
    Value links = Value::array({link("src", 0, "high", 0), link("src", 0, "low1", 0), link("src", 0, "mid", 1),
                                link("src", 0, "low2", 0), link("mid", 0, "deep", 2)});
    read(graph(nodes, links));
    byId("src")->evaluateOutputs(entity, 42, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"low1", "low2", "mid", "deep", "high"}));
    EXPECT_EQ(hits()[2], (Hit{"mid", 42, 1, 1}));
    EXPECT_EQ(hits()[3], (Hit{"deep", 42, 2, 1}));
}

// The second hit on a happens while its first evaluate is still on the stack. The limit of 4 lets
// a forward after hits one and three; hit five, again at a, goes no further, so the list ends with
// a. The limit sits on a alone, and b forwards what it gets.
TEST_F(SignalTest, TwoNodeLoopReentersBeforeTheFirstCallReturns)
{
    // a -> b -> a (input 1 of a, not pass-through); a stops forwarding once five values were recorded.
    read(graph(Value::array({rec("a", 0, 0, Value{{"limit", 4}}), rec("b", 100, 0)}),
               Value::array({link("a", 0, "b", 0), link("b", 0, "a", 1)})));
    byId("a")->evaluate(entity, 3, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"a", "b", "a", "b", "a"}));
    EXPECT_EQ(hits()[2].input, 1);
}

// A wrong index is reported in the log and not thrown: the log names the index and the node, then
// lists the ports that do exist. Here that is ao0, the node id followed by o and the port index.
TEST_F(SignalTest, OutputIndexWithoutPortListsThePortsAndSendsNothing)
{
    read(graph(Value::array({rec("a", 0, 0), rec("b", 100, 0)}), Value::array({link("a", 0, "b", 0)})));
    testsupport::LogCapture logs;
    for (int index : {1, -1}) {
        SCOPED_TRACE(index);
        byId("a")->evaluateOutputs(entity, 5, index);
        EXPECT_TRUE(
            logs.contains("ERROR: no output for index:" + std::to_string(index) + " in node:[Node:test.Recorder] (a)"));
        EXPECT_TRUE(logs.contains("available output ports:"));
        EXPECT_TRUE(logs.contains("    ->[Port] (ao0): '' output on Node:[Node:test.Recorder] (a) eclass:Hero"));
    }
    EXPECT_TRUE(hits().empty());
}

// Triggers run by x, then by y: p1 (100, 10), p2 (100, 50), p3 (300, 0), against their order in
// the document. The mailbox stands furthest left at x 0 and still comes last, with its 7, since
// mailboxes are polled after the triggers.
TEST_F(SignalTest, TriggersPolledInCanvasOrderPausedOnlyRunWhenPausedMailboxesAlways)
{
    // Pulses at x 300, 100, 100 (y 50 before y 10? no: y 10 first), each into its own recorder.
    Value nodes = Value::array({node("test.Pulse", "p3", 300, 0, Value{{"value", 3}}),
                                node("test.Pulse", "p2", 100, 50, Value{{"value", 2}, {"paused", true}}),
                                node("test.Pulse", "p1", 100, 10, Value{{"value", 1}}),
                                node(logic::BehaviorReader::MAILBOX_TYPE, "m", 0, 0), rec("r", 500, 0)});
    Value links =
        Value::array({link("p3", 0, "r", 0), link("p2", 0, "r", 0), link("p1", 0, "r", 0), link("m", 0, "r", 0)});
    read(graph(nodes, links));
    ASSERT_EQ(cls->triggers.size(), 3u);
    ASSERT_EQ(cls->mailboxes.size(), 1u);
    // A normal think also runs p2, the pulse marked paused: the flag adds it to the paused run
    // below without taking it out of this one.
    cls->think(entity, 1.0);
    std::vector<int> values;
    for (const auto& h : hits()) values.push_back(h.value);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 7}));
    hits().clear();
    cls->think(entity, 1.0, true);
    values.clear();
    for (const auto& h : hits()) values.push_back(h.value);
    EXPECT_EQ(values, (std::vector<int>{2, 7}));
}

// Both entities leave an entry in the same counter, so what each reset removes can be told apart.
// resetAllForEntity goes by the class of the entity given: stranger belongs to Other, so the
// counter of cls keeps even the entry that stranger made in it.
TEST_F(SignalTest, ResetsReachRegisteredNodesOfTheEntitysClassOnly)
{
    read(graph(Value::array({node("test.Counter", "c", 0, 0)}), Value::array()));
    auto* counter = static_cast<Counter*>(byId("c"));
    TestClass other("Other", 6);
    auto stranger = std::make_shared<TestEntity>(&other, 2);
    counter->evaluate(entity, 1, 0);
    counter->evaluate(stranger, 1, 0);
    logic::Node::resetAllForEntity(*stranger);
    EXPECT_EQ(counter->counts.size(), 2u) << "a node of another class keeps its state";
    logic::Node::resetAllForEntity(*entity);
    EXPECT_EQ(counter->counts.count(1), 0u);
    logic::Node::resetAll(false);
    EXPECT_EQ(counter->resets, 1);
    logic::Node::cleanupAll();
    logic::Node::resetAll(false);
    EXPECT_EQ(counter->resets, 1) << "an emptied registry resets nothing";
}

// Cleanup takes a node out of the reset registry, the lookup by id, the trigger list and the saved
// document, and its links go with it. The counter goes first, so that the pulse can show one of
// its two links gone and the other left.
TEST_F(SignalTest, CleanupLeavesNoRegistrationAndTwiceOnlyResets)
{
    read(graph(Value::array({node("test.Counter", "c", 0, 0), node("test.Pulse", "p", 0, 0), rec("r", 100, 0)}),
               Value::array({link("p", 0, "r", 0), link("p", 0, "c", 0)})));
    auto* counter = byId("c");
    // byId gives a raw pointer. The shared owners taken here keep both nodes alive once cleanup
    // has taken them out of the graph, as they are examined and cleaned again below.
    auto keep = counter->shared_from_this();
    auto pulse = byId("p")->shared_from_this();
    ASSERT_TRUE(logic::Node::resetOnToggleMode.exists(counter));
    counter->cleanup();
    EXPECT_FALSE(logic::Node::resetOnToggleMode.exists(counter));
    EXPECT_EQ(byId("c"), nullptr);
    EXPECT_EQ(pulse->outputs[0]->links.size(), 1u) << "the link to the deleted node went with it";
    pulse->cleanup();
    EXPECT_TRUE(cls->triggers.empty());
    testsupport::LogCapture logs;
    // Read after the first cleanup, so that whatever that call added does not count. The second
    // call must log its refusal and still reset once.
    int resetsBefore = static_cast<Counter*>(keep.get())->resets;
    keep->cleanup();
    EXPECT_TRUE(logs.contains("refusing to clean twice - skip."));
    EXPECT_EQ(static_cast<Counter*>(keep.get())->resets, resetsBefore + 1);
    EXPECT_EQ(Json::stringify(cls->behaviorComponent->document()["behavior"]["links"]), "[]");
}

// A node that deletes the whole graph of its class when it is reached.
class Wrecker : public logic::Node {
public:
    // Ends the graph first and sends afterwards, so the send starts from a node already cleaned
    // up, inside the delivery of a link that is gone. Both this send and the sender further up the
    // stack must cope with that.
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        entityClass->cleanupBehaviors();
        evaluateOutputs(entity, value, 0);
    }
};

// w at height 0 is served before b at height 50, so the link to b is still waiting when w ends the
// graph. a must then drop it, and b records nothing.
TEST_F(SignalTest, AFlowThatEndsItsOwnGraphStaysSafe)
{
    auto& r = logic::NodeRegistry::instance();
    if (!r.has("test.Wrecker")) r.registerType<Wrecker>("test.Wrecker", "Wrecker", "Tests");
    read(graph(Value::array({rec("a", 0, 0), node("test.Wrecker", "w", 100, 0), rec("b", 100, 50)}),
               Value::array({link("a", 0, "w", 0), link("a", 0, "b", 0)})));
    auto a = byId("a")->shared_from_this();
    a->evaluate(entity, 9, 0);
    EXPECT_EQ(hitTags(), std::vector<std::string>{"a"}) << "links ended by the flow are not followed";
    EXPECT_TRUE(cls->behaviorComponent->nodes.empty());
}

// Runs a test's hook when a value arrives, then passes the value on.
class Hook : public logic::Node {
public:
    // One hook shared by all Hook nodes and kept between tests. A test that sets it must empty it
    // before the locals captured by its lambda go out of scope.
    static inline std::function<void(Hook&)> onValue;
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        // Calling an empty std::function throws, hence the check. The hook runs before the send,
        // so links it makes or removes already count for this value.
        if (onValue) onValue(*this);
        evaluateOutputs(entity, value, 0);
    }
};

// Joins output 0 of `from` to input 0 of `to` as a completed editor drag does.
logic::LinkPtr join(logic::Node& from, logic::Node& to, logic::IBehaviorHost& host)
{
    auto l = logic::Link::create();
    l->output = from.outputs[0].get();
    l->set_input(to.inputs[0].get());
    l->output->links.push_back(l);
    l->input->links.push_back(l);
    host.ensureBehaviorComponent()->addLink(l);
    // push_back put the link last whatever its height; sorting restores the height order before
    // the next send.
    l->output->sortLinks();
    return l;
}

TEST_F(SignalTest, OutputsFollowEveryLinkChangeBetweenAndDuringFlows)
{
    auto& r = logic::NodeRegistry::instance();
    if (!r.has("test.Hook")) r.registerType<Hook>("test.Hook", "Hook", "Tests");
    if (!r.has("test.Wrecker")) r.registerType<Wrecker>("test.Wrecker", "Wrecker", "Tests");
    read(graph(
        Value::array({node("test.Hook", "h", 0, 0), rec("one", 100, 0, Value{{"quiet", true}}),
                      rec("two", 100, 50, Value{{"quiet", true}}), rec("three", 100, 90, Value{{"quiet", true}})}),
        Value::array({link("h", 0, "one", 0)})));
    auto* h = byId("h");
    // Sent twice along one link, then once more after that link went and another came.
    h->evaluate(entity, 1, 0);
    h->evaluate(entity, 2, 0);
    // The link to one is the graph's single link, so it is the first entry of the map. h has
    // already sent twice along it and must not keep using what it remembered.
    cls->behaviorComponent->links.begin()->first->cleanup();
    join(*h, *byId("two"), *cls);
    h->evaluate(entity, 3, 0);
    EXPECT_EQ(hits(), (std::vector<Hit>{{"one", 1, 0, 1}, {"one", 2, 0, 1}, {"two", 3, 0, 1}}));

    // A link made by the flow itself, below the one being served, is served in the same delivery.
    hits().clear();
    // exchange hands back true the first time and leaves false, so the hook joins one link however
    // often it runs. The join happens before h sends, and three at height 90 sorts behind two at
    // 50.
    bool once = true;
    Hook::onValue = [&](Hook& self) {
        if (std::exchange(once, false)) join(self, *byId("three"), *cls);
    };
    h->evaluate(entity, 4, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"two", "three"}));

    // A flow that ends the sending node's whole graph, the node and its only link included, returns safely.
    hits().clear();
    Hook::onValue = nullptr;
    cls->cleanupBehaviors();
    read(graph(Value::array({node("test.Hook", "h", 0, 0), node("test.Wrecker", "w", 100, 0)}),
               Value::array({link("h", 0, "w", 0)})));
    // The component lets go of h while h is still running. This owner keeps it alive for the
    // second evaluate, which starts on a node without a graph.
    auto keep = byId("h")->shared_from_this();
    keep->evaluate(entity, 5, 0);
    keep->evaluate(entity, 6, 0);
    EXPECT_TRUE(cls->behaviorComponent->nodes.empty());
    EXPECT_EQ(logic::Delivery::depth(), 0);
}

struct LoopCase {
    const char* name;
    Value nodes;
    Value links;
    const char* start;
};

TEST_F(SignalTest, LoopsEndAtTheNestingLimitWithOneLogLineAndTheNextFlowRuns)
{
    const LoopCase cases[] = {
        {"two-node loop", Value::array({rec("a", 0, 0), rec("b", 100, 0)}),
         Value::array({link("a", 0, "b", 0), link("b", 0, "a", 1)}), "a"},
        {"self link", Value::array({rec("a", 0, 0)}), Value::array({link("a", 0, "a", 1)}), "a"},
        // Each node feeds both others: without the cut the work would double with every level.
        {"loop with fan-out", Value::array({rec("a", 0, 0), rec("b", 100, 0), rec("c", 100, 50)}),
         Value::array({link("a", 0, "b", 0), link("a", 0, "c", 0), link("b", 0, "a", 1), link("b", 0, "c", 1),
                       link("c", 0, "a", 2), link("c", 0, "b", 2)}),
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cls->cleanupBehaviors();
        hits().clear();
        read(graph(c.nodes, c.links));
        testsupport::LogCapture logs;
        // cutFlows is a running total that is not set back between cases, so the checks compare
        // with the value taken here: one more after the first flow, two more after the second.
        int cut = logic::Delivery::cutFlows();
        byId(c.start)->evaluate(entity, 1, 0);
        EXPECT_EQ(logic::Delivery::cutFlows(), cut + 1);
        EXPECT_EQ(logic::Delivery::depth(), 0);
        EXPECT_FALSE(logic::Delivery::abandoned());
        size_t lines = std::count_if(logs.lines().begin(), logs.lines().end(), [](const std::string& l) {
            return l.find("signal nested deeper") != std::string::npos;
        });
        EXPECT_EQ(lines, 1u);
        // Once the limit is hit, links still waiting on the way back up are dropped too, so even
        // the fan-out case records about one hit per level.
        EXPECT_LE(hits().size(), static_cast<size_t>(logic::Delivery::MAX_DEPTH) + 2);
        // The next flow starts afresh.
        hits().clear();
        byId(c.start)->evaluate(entity, 2, 0);
        EXPECT_GT(hits().size(), 100u);
        EXPECT_EQ(logic::Delivery::cutFlows(), cut + 2);
    }
}

// The sends from n0 to n1999 nest two thousand deep and must stay within the limit: no flow is cut
// and the value reaches end unchanged. Lowering MAX_DEPTH below this length would break it.
TEST_F(SignalTest, ChainOfTwoThousandDeliversFully)
{
    Value nodes = Value::array();
    Value links = Value::array();
    for (int i = 0; i < 2000; ++i) {
        nodes.push_back(node("test.Pass", "n" + std::to_string(i), i, 0));
        if (i) links.push_back(link("n" + std::to_string(i - 1), 0, "n" + std::to_string(i), 0));
    }
    nodes.push_back(rec("end", 3000, 0, Value{{"quiet", true}}));
    links.push_back(link("n1999", 0, "end", 0));
    read(graph(nodes, links));
    int cut = logic::Delivery::cutFlows();
    byId("n0")->evaluate(entity, 77, 0);
    EXPECT_EQ(logic::Delivery::cutFlows(), cut);
    ASSERT_EQ(hits().size(), 1u);
    EXPECT_EQ(hits()[0], (Hit{"end", 77, 0, 1}));
}

TEST_F(SignalTest, AnOutputWithoutLinksStillCountsTowardTheNestingLimit)
{
    // The chain's last node sends on an output without links. Each chain gets two flows: the first takes the
    // nodes' routes, the second goes by them.
    const struct {
        // A chain of N Pass nodes has N - 1 links but makes N nested sends, the last on an output
        // without links. MAX_DEPTH nodes therefore just fit, and one node more is cut.
        int length;
        int cutsPerFlow;
    } cases[] = {{logic::Delivery::MAX_DEPTH, 0}, {logic::Delivery::MAX_DEPTH + 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        cls->cleanupBehaviors();
        Value nodes = Value::array();
        Value links = Value::array();
        for (int i = 0; i < c.length; ++i) {
            nodes.push_back(node("test.Pass", "n" + std::to_string(i), i, 0));
            if (i) links.push_back(link("n" + std::to_string(i - 1), 0, "n" + std::to_string(i), 0));
        }
        read(graph(nodes, links));
        testsupport::LogCapture logs;
        int cut = logic::Delivery::cutFlows();
        byId("n0")->evaluate(entity, 1, 0);
        byId("n0")->evaluate(entity, 2, 0);
        EXPECT_EQ(logic::Delivery::cutFlows(), cut + 2 * c.cutsPerFlow);
        EXPECT_EQ(logic::Delivery::depth(), 0);
        EXPECT_FALSE(logic::Delivery::abandoned());
    }
}

} // namespace
} // namespace graphtest

// The behaviour JSON reader: envelopes, record id and version, renewed ids, renames, refusals, duplicates, the
// legacy schema, bundles rebound on paste, malformed graphs of every kind, and round trips through the writer.

#include "GraphFixture.h"
#include "support/LogCapture.h"

#include <regex>

namespace graphtest {
namespace {

using ReaderTest = GraphTest;

// A Recorder whose tag equals its stored id. Renewing replaces the id but not the tag, so tests
// can still find the node and name its hits.
Value silent(const std::string& id, double x, double y)
{
    return node("test.Recorder", id, x, y, Value{{"tag", id}, {"quiet", true}});
}

// Matches the whole text, so a derived port id such as one ending in "i0" does not pass.
bool isFreshId(const std::string& id)
{
    return std::regex_match(id, std::regex("[0-9a-f]{16}"));
}

// The record's id and version belong to the class that loads it. A read with renewed ids is a
// paste, and must not turn the class into the pasted record.
TEST_F(ReaderTest, RecordEnvelopeSetsIdAndVersionUnlessIdsAreRenewed)
{
    read(Json::parse(R"({"data":{"behavior":{"v":"2","nodes":[],"links":[]}},"id":7,"version":3})"));
    // Counts the class being told that its behaviours were added. The paste below leaves it at 1.
    EXPECT_EQ(cls->behaviorsAdded, 1);
    EXPECT_EQ(cls->behaviorComponent->id, 7);
    EXPECT_EQ(cls->behaviorComponent->version, 3);
    EXPECT_TRUE(cls->behaviorComponent->nodes.empty());
    read(Json::parse(R"({"data":{"behavior":{"v":"2","nodes":[],"links":[]}},"id":9,"version":4})"), true);
    EXPECT_EQ(cls->behaviorComponent->id, 7);
    EXPECT_EQ(cls->behaviorComponent->version, 3);
    EXPECT_EQ(cls->behaviorsAdded, 1);
}

// Covers the envelope with "data", the older one without it, and input that is neither.
TEST_F(ReaderTest, EnvelopesAndTheUnparsableCase)
{
    struct Case {
        const char* text;
        std::vector<std::string> logs;
        size_t nodes;
    };
    // Without "data" the text is logged as bad and then repaired as legacy, provided it has nodes.
    // With links alone, or with no object at all, it is given up and the graph stays empty.
    const Case cases[] = {
        {R"({"data":{"behavior":{"v":"2","nodes":[{"behaviorType":"test.Pass","id":"a","inputCount":1,"outputCount":1}]}}})",
         {},
         1},
        {R"({"behavior":{"v":"2","nodes":[{"behaviorType":"test.Pass","id":"a","inputCount":1,"outputCount":1}]}})",
         {"Error: bad json in behavior (possibly legacy JSON)", "Found legacy JSON, fixing..."},
         1},
        {R"({"behavior":{"links":[]}})",
         {"Error: bad json in behavior (possibly legacy JSON)", "incoming JSON unparsable :("},
         0},
        {R"([1,2])", {"incoming JSON unparsable :("}, 0},
        {R"("text")", {"incoming JSON unparsable :("}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cls->cleanupBehaviors();
        testsupport::LogCapture logs;
        read(Json::parse(c.text));
        // Checks that the listed lines are present; further log lines do not fail the case.
        for (const auto& line : c.logs) EXPECT_TRUE(logs.hasMessage(line)) << line;
        EXPECT_EQ(cls->behaviorComponent->nodes.size(), c.nodes);
    }
}

// The link helper takes node and port index for the output end, then for the input end.
TEST_F(ReaderTest, StoredIdsKeptAndLinksJoinTheNamedPorts)
{
    read(graph(Value::array({silent("48ce36049e631640", 0, 0), silent("b", 100, 0)}),
               Value::array({link("48ce36049e631640", 0, "b", 2)}), 12, 4));
    auto* a = byId("48ce36049e631640");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->outputs[0]->get_id(), "48ce36049e631640o0");
    ASSERT_EQ(a->outputs[0]->links.size(), 1u);
    // Compares addresses, so the link must hold the very port object of node "b" and not merely
    // one with an equal id.
    EXPECT_EQ(a->outputs[0]->links[0]->input, byId("b")->inputs[2].get());
}

TEST_F(ReaderTest, APlayOnlyReadMakesNoViewsYetTheirPlacesOrderTriggersAndLinks)
{
    // By node height alone "low" (y 90) would come first; its input 2 lies lower (y 152) than the input 0 of
    // "high" (y 122). The trigger further left (x 100) is polled first.
    read(graph(Value::array({node("test.Pulse", "right", 200, 0, Value{{"value", 2}}),
                             node("test.Pulse", "left", 100, 0, Value{{"value", 1}}), silent("low", 0, 90),
                             silent("high", 0, 100)}),
               Value::array({link("right", 0, "low", 2), link("right", 0, "high", 0), link("left", 0, "low", 0)})));
    // made() asks without making a view. This loop has to come before the sprite accesses further
    // down, because those create the views.
    for (const auto& [key, n] : cls->behaviorComponent->nodes) {
        EXPECT_FALSE(n->sprite.made()) << n->toString();
        for (const auto* ports : {&n->inputs, &n->outputs})
            for (const auto& p : *ports) EXPECT_FALSE(p->sprite.made()) << p->toString();
    }
    // The left trigger sends 1 into "low". The right one then sends 2 to "high" at 100 + 22 = 122
    // before "low" at 90 + 62 = 152, although its link to "low" was stored first.
    cls->think(entity, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"low", "high", "low"}));
    ASSERT_EQ(hits().size(), 3u);
    EXPECT_EQ(hits()[0].value, 1) << "the trigger on the left first";
    EXPECT_EQ(hits()[1].value, 2);
    EXPECT_EQ(hits()[2].input, 2) << "then the higher input port first";
    // The place read is written back even though the read made no view to hold it.
    EXPECT_NE(saved().find(R"("x":200,"y":0)"), std::string::npos);

    // Reached for, a view comes at the place read.
    logic::Node* low = byId("low");
    // The arrow on the sprite makes the view on demand. The port's 62 is relative to its node,
    // which is why the order above adds the node's 90.
    EXPECT_EQ(low->sprite->y(), 90);
    EXPECT_EQ(low->inputs[2]->sprite->y(), 62);
    EXPECT_TRUE(low->sprite.made());
    // A cleaned-up node has no view, and reaching for it makes none.
    logic::NodePtr kept = low->shared_from_this();
    low->cleanup();
    EXPECT_FALSE(kept->sprite);
    EXPECT_FALSE(kept->sprite.ptr());
    // With the view gone and none made in its place, the stored position reads as 0.
    EXPECT_EQ(kept->data()["y"], 0);
}

// Links name ports by their stored ids, so the reader has to map the old ids to the new ports
// before it can join them.
TEST_F(ReaderTest, RenewedIdsRestoreEveryLinkBetweenTheNewPorts)
{
    read(graph(Value::array({silent("a", 0, 0), silent("b", 100, 0), silent("c", 100, 50)}),
               Value::array({link("a", 0, "b", 0), link("a", 0, "c", 1), link("b", 0, "c", 2)})),
         true);
    ASSERT_EQ(cls->behaviorComponent->nodes.size(), 3u);
    for (const auto& [key, n] : cls->behaviorComponent->nodes) {
        EXPECT_TRUE(isFreshId(n->get_id())) << n->get_id();
        // Port ids follow the new node id, not the stored one.
        EXPECT_EQ(n->inputs[0]->get_id(), n->get_id() + "i0");
    }
    EXPECT_EQ(cls->behaviorComponent->links.size(), 3u);
    // Sends 5 out of output 0. Hits arrive at "b" and at input 1 of "c"; the hit on "b" does not
    // travel on over its own link to "c".
    byTag("a")->evaluateOutputs(entity, 5, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(hits()[1].input, 1);
}

// Each "::" becomes a dot, and types under logic.ui move to logic.hud, whichever separator they
// were stored with.
TEST_F(ReaderTest, OldTypeNamesRenamed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"logic.ui.Label", "logic.hud.Label"},   {"logic.ui::Alert", "logic.hud.Alert"},
        {"logic.ui::Bar", "logic.hud.Bar"},      {"logic.triggers::Timer", "logic.triggers.Timer"},
        {"logic::NodeGroup", "logic.NodeGroup"}, {"a::b::c", "a.b.c"},
    };
    for (const auto& [stored, type] : cases) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(logic::BehaviorReader::normaliseType(stored), type);
    }
    // Shows that the read itself applies the rename: the old name leads to a created node of the
    // new type.
    read(graph(Value::array({node("logic.ui::Alert", "al", 0, 0)}), Value::array()));
    ASSERT_EQ(cls->behaviorComponent->nodes.size(), 1u);
    EXPECT_EQ(*cls->behaviorComponent->nodes.begin()->second->behaviorType, "logic.hud.Alert");
}

// Refusing a node must not stop the read. The other node is still added, and the link to the
// refused one is dropped with a log line.
TEST_F(ReaderTest, UiLayerRefusesGameLayerTypesAndTheirLinksFail)
{
    cls->uiGlobalLayer = true;
    testsupport::LogCapture logs;
    read(graph(Value::array({node("logic.triggers.Collision", "col", 0, 0), silent("r", 100, 0)}),
               Value::array({link("col", 0, "r", 0)})));
    EXPECT_TRUE(logs.hasMessage("ERROR - cannot add node to UI object:logic.triggers.Collision"));
    // The link names port "colo0" of the refused node; the test accepts a report on either end.
    EXPECT_TRUE(logs.hasMessage("ERROR: missing cache entry for input id:ri0 -> null") ||
                logs.hasMessage("ERROR: missing cache entry for output id:colo0 -> null"));
    EXPECT_EQ(cls->behaviorComponent->nodes.size(), 1u);
    EXPECT_TRUE(cls->behaviorComponent->links.empty());
}

// The same pair of ports is joined twice. The second attempt is refused and cleaned up.
TEST_F(ReaderTest, DuplicateLinkReadOnce)
{
    testsupport::LogCapture logs;
    read(graph(Value::array({silent("a", 0, 0), silent("b", 100, 0)}),
               Value::array({link("a", 0, "b", 0), link("a", 0, "b", 0)})));
    EXPECT_TRUE(logs.hasMessage("[ERROR] Cowardly refusing to duplicate link!"));
    EXPECT_TRUE(logs.hasMessage("[ERROR] failed to create link, clean up"));
    EXPECT_EQ(cls->behaviorComponent->links.size(), 1u);
    // Cleaning up the refused link must leave the first one attached to its port, not just counted
    // in the component.
    EXPECT_EQ(byId("a")->outputs[0]->links.size(), 1u);
}

// In the legacy schema node ids and port ids are separate sets of integers, so the upgrade needs a
// separate mapping for each.
TEST_F(ReaderTest, LegacyTextUpgradedIdsRenewedGroupsRemappedLinksThroughPortIds)
{
    // Integer ids shared between nodes and ports: node 9 and port 9 are different things.
    const char* text = R"({"behavior":{"links":[{"output_id":14,"input_id":9},{"output_id":4,"input_id":10}],"nodes":[
        {"inputCount":0,"outputCount":0,"name":"G","behaviorType":"logic::NodeGroup","x":0,"y":0,"group":0,"id":1,"inputs":[],"outputs":[]},
        {"inputCount":1,"outputCount":1,"name":"R","behaviorType":"test::Recorder","x":0,"y":0,"group":1,"id":9,"tag":"r1","quiet":true,"inputs":[{"id":3}],"outputs":[{"id":4}]},
        {"inputCount":0,"outputCount":1,"name":"P","behaviorType":"test::Pulse","x":0,"y":0,"group":1,"id":7,"value":4,"inputs":[],"outputs":[{"id":14}]},
        {"inputCount":2,"outputCount":0,"name":"R2","behaviorType":"test::Recorder","x":0,"y":0,"group":1,"id":5,"tag":"r2","quiet":true,"inputs":[{"id":9},{"id":10}],"outputs":[]}]}})";
    testsupport::LogCapture logs;
    // No renewal is asked for, yet the upgrade gives new ids, because integers shared by nodes and
    // ports cannot serve as ids in the new schema.
    read(Json::parse(text));
    EXPECT_TRUE(logs.hasMessage("*** upgrade behaviors to schema v2 ***"));
    ASSERT_EQ(cls->behaviorComponent->nodes.size(), 4u);
    // The bundle's new id is collected in a first pass, so the check of the members does not
    // depend on where the bundle stands in the map.
    std::string groupId;
    for (const auto& [key, n] : cls->behaviorComponent->nodes) {
        EXPECT_TRUE(isFreshId(n->get_id()));
        if (dynamic_cast<logic::NodeGroup*>(key)) groupId = n->get_id();
    }
    for (const auto& [key, n] : cls->behaviorComponent->nodes) {
        if (!dynamic_cast<logic::NodeGroup*>(key)) {
            // Members stored group 1, the old id of the bundle, and must now carry its new id.
            EXPECT_EQ(n->get_group(), groupId);
        }
    }
    EXPECT_EQ(cls->behaviorComponent->links.size(), 2u);
    cls->think(entity, 0);
    // Output 14 belongs to the Pulse and input 9 is the first port of "r2", so 4 arrives at input
    // 0. Had 9 been taken as the node of that id, the hit would have landed on "r1".
    EXPECT_EQ(hits(), (std::vector<Hit>{{"r2", 4, 0, 1}}));
    hits().clear();
    // Output 4 of "r1" leads to input 10, the second port of "r2", so 8 arrives at input 1.
    byTag("r1")->evaluateOutputs(entity, 8, 0);
    EXPECT_EQ(hits(), (std::vector<Hit>{{"r2", 8, 1, 1}}));
}

// Two rules meet here: a loose node joins the bundle in focus, while a member pasted along with
// its own bundle stays with that one.
TEST_F(ReaderTest, PasteIntoAFocusedBundleJoinsItUnlessPastedWithItsOwnBundle)
{
    read(graph(Value::array({node("logic.NodeGroup", "open", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}})}),
               Value::array()));
    auto open = logic::NodeGroup::byId("open");
    ASSERT_NE(open, nullptr);
    // Puts the open bundle in focus, so the paste happens inside it.
    ui::Workbench::push(open->workbench);
    Value pasted =
        graph(Value::array({silent("loose", 0, 0),
                            node("logic.NodeGroup", "inner", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}}),
                            node("test.Recorder", "member", 0, 0, Value{{"tag", "member"}, {"group", "inner"}})}),
              Value::array());
    // Group "0" counts as no bundle here, so this node is free to join the one in focus.
    pasted["data"]["behavior"]["nodes"][0]["group"] = "0";
    read(pasted, true);
    ui::Workbench::popAll();
    std::string innerId;
    // Two bundles exist after the paste. The inner one has a new id, so it is found by leaving out
    // the one already open.
    for (const auto& [key, n] : cls->behaviorComponent->nodes)
        if (dynamic_cast<logic::NodeGroup*>(key) && key != open.get()) innerId = n->get_id();
    ASSERT_FALSE(innerId.empty());
    EXPECT_EQ(byTag("loose")->get_group(), "open");
    // The stored group "inner" is no longer an id in the graph; the member must follow its bundle
    // to the renewed id.
    EXPECT_EQ(byTag("member")->get_group(), innerId);
}

// One bad entry at a time is added to a good graph. It must cost one log line and leave no trace
// in the saved text.
TEST_F(ReaderTest, BadEntriesLoggedOnceEachTheRestReadAndSavedBackUnchanged)
{
    // The good part of the graph, as the writer prints it.
    Value good = graph(Value::array({silent("a", 0, 0), silent("b", 100, 0)}), Value::array({link("a", 0, "b", 0)}));
    read(good);
    // The reference is the writer's own output for the good graph, so the comparison does not
    // depend on how the test data was phrased.
    const std::string clean = saved();
    // A null extraNode or extraLink means that nothing is added on that side. The log text may be
    // just part of the line.
    struct Case {
        const char* name;
        Value extraNode;
        Value extraLink;
        std::string log;
    };
    // Missing ports show up by derived id: input 0 of "zz" is looked up as "zzi0", and output 5 of
    // "a" as "ao5". An id that is not a text is reported as null.
    const Case cases[] = {
        {"unknown type", node("no.Such", "x", 0, 0), nullptr, "ERROR: unknown behavior type \"no.Such\"; node skipped"},
        {"no type", Value{{"id", "x"}}, nullptr, "ERROR: null behavior type found, node skipped: {\"id\":\"x\"}"},
        {"type not a text", Value{{"id", "x"}, {"behaviorType", 5}}, nullptr, "ERROR: null behavior type found"},
        {"entry not an object", Value(3), nullptr, "ERROR: behavior node entry is no object, skipped: 3"},
        {"link to a missing port", nullptr, link("a", 0, "zz", 0),
         "ERROR: missing cache entry for input id:zzi0 -> null"},
        {"link from a missing output", nullptr, link("a", 5, "b", 0),
         "ERROR: missing cache entry for output id:ao5 -> null"},
        {"link not an object", nullptr, Value("x"), "ERROR: behavior link entry is no object, skipped: \"x\""},
        {"link ids of the wrong type", nullptr, Value{{"input_id", Value::array()}, {"output_id", 1}},
         "ERROR: missing cache entry for input id:null -> null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cls->cleanupBehaviors();
        Value doc = good;
        // The bad node goes between the two good ones, and a bad link goes before the good one, so
        // the reader has to carry on past it.
        if (!c.extraNode.is_null())
            doc["data"]["behavior"]["nodes"].insert(doc["data"]["behavior"]["nodes"].begin() + 1, c.extraNode);
        if (!c.extraLink.is_null())
            doc["data"]["behavior"]["links"].insert(doc["data"]["behavior"]["links"].begin(), c.extraLink);
        testsupport::LogCapture logs;
        read(doc);
        // Counts the matches instead of testing for one, so that an entry reported twice fails
        // too.
        size_t matching = std::count_if(logs.lines().begin(), logs.lines().end(),
                                        [&](const std::string& l) { return l.find(c.log) != std::string::npos; });
        EXPECT_EQ(matching, 1u) << c.log;
        EXPECT_EQ(saved(), clean);
    }
}

// Nothing is asked of the content here, just that reading, saving and running come through and
// that port counts stay within the limit.
TEST_F(ReaderTest, MalformedGraphsNeverCrash)
{
    // Holds missing or mistyped lists, counts that are negative, huge or not numbers, bundles
    // grouped into themselves or into each other, and bundle ports that name nothing that exists.
    const char* cases[] = {
        R"({"data":{"behavior":{}}})",
        R"({"data":{"behavior":{"nodes":5,"links":"x"}}})",
        R"({"data":{"behavior":{"nodes":{"a":1},"links":[]}}})",
        R"({"data":{"behavior":{"v":2,"nodes":[{"behaviorType":"test.Recorder","inputCount":-4,"outputCount":"9999999"}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"test.Recorder","inputCount":{},"outputCount":[],"x":"a","y":null,"name":{},"id":[],"group":{}}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"test.Recorder","inputCount":1e300,"outputCount":-1e300,"x":1e300,"y":-1e300}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"test.Pass","inputCount":2,"outputCount":2,"inputs":[5,{"id":{}}],"outputs":"x"}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"logic.NodeGroup","id":"g","group":"g"}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"logic.NodeGroup","id":"g","group":"h"},{"behaviorType":"logic.NodeGroup","id":"h","group":"g"}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"logic.NodeGroupInput","id":"i","group":"nobody","portId":"x"},{"behaviorType":"logic.NodeGroupOutput","id":"o","group":"0","portId":7}]}}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"logic.NodeGroup","id":"g","inputCount":3},{"behaviorType":"logic.NodeGroupInput","id":"i","group":"g","portId":"gi9"},{"behaviorType":"logic.NodeGroupOutput","id":"o","group":"g","portId":"nosuffix"}]}}})",
        R"({"behavior":{"nodes":[{"behaviorType":"logic::NodeGroupInput","id":1,"group":2,"portId":"3"},{"behaviorType":"logic::NodeGroup","id":2,"group":2}],"links":[{"input_id":1,"output_id":1}]}})",
        R"({"data":{"behavior":{"nodes":[{"behaviorType":"test.Recorder","inputCount":2000,"outputCount":2000}],"links":[]}}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Both ways are tried, as kept and renewed ids lead to different lookups for groups and
        // ports.
        for (bool fresh : {false, true}) {
            cls->cleanupBehaviors();
            read(Json::parse(text), fresh);
            for (const auto& [key, n] : cls->behaviorComponent->nodes) {
                // Counts such as "9999999", 1e300 and 2000 are cut to this limit before ports are
                // made.
                EXPECT_LE(n->inputs.size(), static_cast<size_t>(logic::Node::MAX_PORTS));
                EXPECT_LE(n->outputs.size(), static_cast<size_t>(logic::Node::MAX_PORTS));
            }
            std::string once = saved();
            EXPECT_FALSE(once.empty());
            // Runs one frame on whatever was built, since a cycle or a half-joined port may show
            // itself when the graph is run or saved and not when it is read.
            cls->think(entity, 0);
        }
    }
}

// The first save is compared with the save after a reload, not with the source text, as the writer
// may order or fill in keys differently from the source.
TEST_F(ReaderTest, RoundTripsGiveEqualTexts)
{
    const std::string schema2 = Json::stringify(graph(
        Value::array({silent("a", 10, 20), silent("b", 100, 0), node("test.Pulse", "p", 5, 5, Value{{"value", 3}})}),
        Value::array({link("p", 0, "a", 0), link("a", 0, "b", 1)})));
    for (const std::string& text :
         {schema2, logic::NodeGroupLibrary::dangerous(), logic::NodeGroupLibrary::shipControls()}) {
        SCOPED_TRACE(text.substr(0, 60));
        cls->cleanupBehaviors();
        Value doc = Json::parse(text);
        // The built-in texts start at "behavior" and get the envelope here; the graph made by the
        // helper already has it.
        if (!Json::find(doc, "data")) doc = Value{{"data", doc}};
        read(doc);
        std::string first = saved();
        cls->cleanupBehaviors();
        // The writer's text has no "data" around it, so it is wrapped again before each reload.
        read(Value{{"data", Json::parse(first)}});
        EXPECT_EQ(saved(), first);
    }
}

// Explicit port lists are read but not written back, so links and the bundle input must be saved
// under ids that the next read can derive.
TEST_F(ReaderTest, StoredPortListsInASchema2GraphSurviveASaveAndReload)
{
    // A schema-2 graph whose nodes still carry their port lists: links and the bundle input name those ports.
    const char* text = R"({"data":{"behavior":{"v":"2","nodes":[
        {"inputCount":0,"outputCount":1,"behaviorType":"test.Pulse","x":0,"y":0,"group":"","id":"p","value":6,"outputs":[{"id":"14"}]},
        {"inputCount":3,"outputCount":1,"behaviorType":"test.Recorder","x":100,"y":0,"group":"","id":"r","tag":"r","quiet":true,"inputs":[{"id":"9"},{"id":"10"},{"id":"11"}],"outputs":[{"id":"12"}]},
        {"inputCount":1,"outputCount":0,"behaviorType":"logic.NodeGroup","x":100,"y":80,"group":"","id":"g","inputs":[{"id":"20"}]},
        {"inputCount":0,"outputCount":1,"behaviorType":"logic.NodeGroupInput","x":0,"y":0,"group":"g","id":"gin","portId":"20","tag":"in","outputs":[{"id":"21"}]},
        {"inputCount":3,"outputCount":1,"behaviorType":"test.Recorder","x":50,"y":0,"group":"g","id":"inner","tag":"inner","quiet":true,"inputs":[{"id":"22"},{"id":"23"},{"id":"24"}]}],
      "links":[{"input_id":"10","output_id":"14"},{"input_id":"20","output_id":"14"},{"input_id":"22","output_id":"21"}]}}})";
    // The Pulse sends 6 from port "14". Port "10" is input 1 of "r". Port "20" is the bundle's
    // input, which "gin" takes up and passes from "21" to "22", input 0 of "inner".
    const std::vector<Hit> expected{{"r", 6, 1, 1}, {"inner", 6, 0, 1}};
    read(Json::parse(text));
    cls->think(entity, 0);
    EXPECT_EQ(hits(), expected);
    const std::string first = saved();
    // Written with the ports' own ids, which the next read derives again.
    const Value written = Json::parse(first)["behavior"]["links"];
    ASSERT_EQ(written.size(), 3u);
    for (const auto& l : written) {
        // For example "10" is now written as "ri1", and "20" as "gi0".
        EXPECT_TRUE(std::regex_match(l["input_id"].get<std::string>(), std::regex("(r|g|inner)i[0-9]"))) << l;
        EXPECT_TRUE(std::regex_match(l["output_id"].get<std::string>(), std::regex("(p|gin)o0"))) << l;
    }
    // Both rounds start from the same first text, so the second shows that cleanup left nothing
    // behind that alters a read.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        cls->cleanupBehaviors();
        hits().clear();
        read(Value{{"data", Json::parse(first)}});
        EXPECT_EQ(cls->behaviorComponent->links.size(), 3u);
        cls->think(entity, 0);
        // The hit on "inner" needs "gin" to find its bundle port again, although that port is no
        // longer called "20" after the reload.
        EXPECT_EQ(hits(), expected);
        EXPECT_EQ(saved(), first);
    }
}

} // namespace
} // namespace graphtest

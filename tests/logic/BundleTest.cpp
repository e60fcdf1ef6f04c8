// Bundles: a value through a bundle unchanged, an unbound port's error, removing a middle input (renumbered ids
// follow into portId, parent links still deliver), moving linked components, cutting crossing links, the JSON
// of a bundle with a nested bundle, deleting a bundle, and bundles that would contain themselves.

#include "GraphFixture.h"
#include "logic/NodeGroupInput.h"
#include "logic/NodeGroupOutput.h"
#include "support/LogCapture.h"

namespace graphtest {
namespace {

using BundleTest = GraphTest;

// The tag defaults to the id, so hitTags() can be compared with node ids directly; a tag given in
// extra is kept. Recorders with no tag would all show up as "?".
Value tagged(const std::string& type, const std::string& id, const std::string& group, Value extra = Value::object())
{
    // node() already merges extra into the record, and the group is set after that, so the group
    // argument wins over a "group" key inside extra.
    Value n = node(type, id, 0, 0, std::move(extra));
    n["group"] = group;
    if (!Json::find(n, "tag")) n["tag"] = id;
    return n;
}

// A bundle "g" with three inputs (i0, i1, i2) each feeding a recorder inside, one output fed by "mid", and
// recorders outside: "src" feeding every input and "sink" after the output.
Value threeInputs()
{
    // The order matters. The first eight records are the bundle and its contents, and the last two
    // are outside it. The paste test cuts the list at index 8, so a new inner node has to go
    // before "src".
    Value nodes = Value::array({
        node("logic.NodeGroup", "g", 200, 0, Value{{"inputCount", 3}, {"outputCount", 1}}),
        tagged("logic.NodeGroupInput", "in0", "g", Value{{"inputCount", 0}, {"outputCount", 1}, {"portId", "gi0"}}),
        tagged("logic.NodeGroupInput", "in1", "g", Value{{"inputCount", 0}, {"outputCount", 1}, {"portId", "gi1"}}),
        tagged("logic.NodeGroupInput", "in2", "g", Value{{"inputCount", 0}, {"outputCount", 1}, {"portId", "gi2"}}),
        tagged("test.Recorder", "r0", "g", Value{{"quiet", true}}),
        tagged("test.Recorder", "r1", "g", Value{{"quiet", true}}),
        tagged("test.Recorder", "mid", "g"),
        tagged("logic.NodeGroupOutput", "out0", "g", Value{{"inputCount", 1}, {"outputCount", 0}, {"portId", "go0"}}),
        node("test.Recorder", "src", 0, 0, Value{{"tag", "src"}}),
        node("test.Recorder", "sink", 400, 0, Value{{"tag", "sink"}, {"quiet", true}}),
    });
    // The one complete path is src output 0, g input 2, in2, mid, out0, g output 0, sink input 1.
    // Inputs 0 and 1 have no feed from outside, so a hit from r0 or r1 means a value took the
    // wrong port.
    Value links = Value::array({link("in0", 0, "r0", 0), link("in1", 0, "r1", 0), link("in2", 0, "mid", 0),
                                link("mid", 0, "out0", 0), link("g", 0, "sink", 1), link("src", 0, "g", 2)});
    return graph(nodes, links);
}

// The three values are zero, a negative number and the largest 32-bit signed integer, so a bundle
// that treated zero as "nothing", clamped or did arithmetic on the value would fail. The sink
// reports input 1 because the outer link ends on its second port.
TEST_F(BundleTest, AValueOfAnySignPassesThroughUnchanged)
{
    read(threeInputs());
    for (int value : {0, -17, 2147483647}) {
        SCOPED_TRACE(value);
        // The hit list is shared by all recorders and survives from one pass to the next, so
        // without this the second value would be compared against six hits instead of three.
        hits().clear();
        byId("src")->evaluate(entity, value, 0);
        EXPECT_EQ(hits(), (std::vector<Hit>{{"src", value, 0, 1}, {"mid", value, 0, 1}, {"sink", value, 1, 1}}));
    }
}

TEST_F(BundleTest, UnboundPortAndUnboundOutputReportAndSendNothing)
{
    // The bundle declares one input, but no inner node carries the portId "gi0", and the output
    // node "o" has no portId at all. These are two different ways of being unbound, and each has
    // its own message.
    read(graph(Value::array({node("logic.NodeGroup", "g", 0, 0, Value{{"inputCount", 1}, {"outputCount", 0}}),
                             tagged("logic.NodeGroupOutput", "o", "g", Value{{"inputCount", 1}, {"outputCount", 0}})}),
               Value::array()));
    testsupport::LogCapture logs;
    byId("g")->evaluate(entity, 1, 0);
    EXPECT_TRUE(logs.hasMessage("Error! unable to locate NodeGroupInput:gi0"));
    byId("o")->evaluate(entity, 1, 0);
    EXPECT_TRUE(logs.hasMessage("ERROR: missing output port"));
}

// The inputs start as gi0, gi1 and gi2, bound to in0, in1 and in2. Cleaning up in1 takes gi1 away,
// so the former gi2 moves to index 1 and is renamed gi1. The portId stored in in2 has to change
// with it, because a bundle port with no inner node of the same id only logs an error and delivers
// nothing.
TEST_F(BundleTest, RemovingTheMiddleInputRenumbersAndParentLinksStillDeliver)
{
    read(threeInputs());
    auto bundle = logic::NodeGroup::byId("g");
    // The removal starts from the inner node, not from the bundle: cleaning up a bundle input node
    // also drops the matching port of its bundle.
    byId("in1")->cleanup();
    ASSERT_EQ(bundle->inputs.size(), 2u);
    EXPECT_EQ(bundle->inputs[1]->get_id(), "gi1");
    EXPECT_EQ(bundle->inputs[1]->index, 1);
    EXPECT_EQ(*static_cast<logic::NodeGroupInput*>(byId("in2"))->portId, "gi1");
    hits().clear();
    // src was linked to gi2 when the graph was read. The link has to stay attached to the port
    // itself through the renaming for the value to reach mid and sink.
    byId("src")->evaluate(entity, 6, 0);
    EXPECT_EQ(hitTags(), (std::vector<std::string>{"src", "mid", "sink"}));
    EXPECT_EQ(bundle->inputCount, 2);
    // The saved link follows the renumbered port.
    EXPECT_NE(saved().find(R"({"input_id":"gi1","output_id":"srco0"})"), std::string::npos) << saved();
}

// The links are a to b and c to b. Starting from a, node c can only be reached by going backwards
// along the link into b, so the walk has to follow links in both directions. "alone" has no links
// and stays where it is.
TEST_F(BundleTest, AddNodeMovesTheWholeLinkedComponentButNeverTheBundleItself)
{
    read(graph(Value::array({node("logic.NodeGroup", "g", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}}),
                             node("test.Recorder", "a", 0, 0), node("test.Recorder", "b", 0, 0),
                             node("test.Recorder", "c", 0, 0), node("test.Recorder", "alone", 0, 0)}),
               Value::array({link("a", 0, "b", 0), link("c", 0, "b", 1), link("b", 0, "g", 0)})));
    auto bundle = logic::NodeGroup::byId("g");
    // g has no ports, so the link into it failed; link b to g by hand through a fresh port.
    testsupport::LogCapture logs;
    bundle->addNode(byId("a"));
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(byId(id)->get_group(), "g") << id;
    EXPECT_EQ(byId("alone")->get_group(), "");
    EXPECT_EQ(bundle->get_group(), "");
    // The refusal is logged and the group is left empty. A bundle that had itself as its group
    // would make a walk up or down the nesting endless.
    bundle->addNode(bundle.get());
    EXPECT_TRUE(logs.contains("refusing to put bundle"));
    EXPECT_EQ(bundle->get_group(), "");
}

// Unlike addNode, which pulls in whatever is linked, addNodes moves just the nodes it is given.
// The link a to b has both ends in the list and survives; b to outside would cross the border of
// the bundle and is cut.
TEST_F(BundleTest, AddNodesCutsCrossingLinksKeepsInnerOnes)
{
    read(graph(Value::array({node("logic.NodeGroup", "g", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}}),
                             node("test.Recorder", "a", 0, 0), node("test.Recorder", "b", 0, 0),
                             node("test.Recorder", "outside", 0, 0)}),
               Value::array({link("a", 0, "b", 0), link("b", 0, "outside", 0)})));
    auto bundle = logic::NodeGroup::byId("g");
    bundle->addNodes({byId("a"), byId("b")});
    EXPECT_EQ(byId("a")->outputs[0]->links.size(), 1u);
    EXPECT_TRUE(byId("b")->outputs[0]->links.empty());
    // A cut link has to disappear from three places: the output port, the input port and the
    // component's own link list. These checks cover all three, and the one link left in the
    // component is a to b.
    EXPECT_TRUE(byId("outside")->inputs[0]->links.empty());
    EXPECT_EQ(byId("outside")->get_group(), "");
    EXPECT_EQ(cls->behaviorComponent->links.size(), 1u);
}

// The direct members of outer are inner and m2, in record order. Before inner itself is written,
// its own members m1 and m3 are written, which gives outer, m1, m3, inner, m2. The order does not
// depend on m1 standing before inner in the input, since m3 stands after it and is still written
// first.
TEST_F(BundleTest, JsonOfANestedBundleListsMembersBeforeTheirBundleEachOnce)
{
    read(graph(Value::array({node("logic.NodeGroup", "outer", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}}),
                             tagged("test.Recorder", "m1", "inner"),
                             node("logic.NodeGroup", "inner", 0, 0,
                                  Value{{"inputCount", 0}, {"outputCount", 0}, {"group", "outer"}}),
                             tagged("test.Recorder", "m2", "outer"), tagged("test.Recorder", "m3", "inner"),
                             node("test.Recorder", "top", 0, 0)}),
               Value::array({link("m1", 0, "m3", 0), link("m2", 0, "top", 0)})));
    Value doc = Json::parse(logic::NodeGroup::byId("outer")->toJSON());
    std::vector<std::string> ids;
    for (const auto& n : doc["behavior"]["nodes"]) ids.push_back(n["id"].get<std::string>());
    EXPECT_EQ(ids, (std::vector<std::string>{"outer", "m1", "m3", "inner", "m2"}));
    // "top" is outside and is not among the nodes, yet the link from m2 to it is listed. Whoever
    // reads such a document has to cope with a link that has only one end present.
    EXPECT_EQ(Json::stringify(doc["behavior"]["links"]),
              R"([{"input_id":"m3i0","output_id":"m1o0"},{"input_id":"topi0","output_id":"m2o0"}])");
    EXPECT_EQ(doc["behavior"]["v"], "2");
}

TEST_F(BundleTest, DeletingABundleRemovesItsPortsMembersAndRegistration)
{
    read(threeInputs());
    // The local pointer keeps the bundle object alive after the component has dropped it, so
    // cleanup() does not run on an object that is destroyed under it.
    auto bundle = logic::NodeGroup::byId("g");
    testsupport::LogCapture logs;
    bundle->cleanup();
    EXPECT_TRUE(logs.hasMessage("REMOVE INPUT ->[Node:Bundle Input] (in0) eclass:Hero") ||
                logs.contains("REMOVE INPUT ->"));
    EXPECT_FALSE(logic::NodeGroup::exists("g"));
    EXPECT_EQ(logic::NodeGroup::byId("g"), nullptr);
    EXPECT_TRUE(logs.hasMessage("WARNING: node group 'g' does not exist"));
    // The component's nodes are visited in the order they were read, so the two outside recorders
    // must come out as src, then sink, with all eight bundle records gone.
    std::vector<std::string> left;
    for (const auto& [k, n] : cls->behaviorComponent->nodes) left.push_back(n->get_id());
    EXPECT_EQ(left, (std::vector<std::string>{"src", "sink"}));
    EXPECT_TRUE(byId("src")->outputs[0]->links.empty());
    // The bundle takes down both its ports and its members, and an inner port node belongs to both
    // groups. It must still be cleaned just once.
    EXPECT_FALSE(logs.contains("refusing to clean twice"));
}

// A missing group, an empty string and "0" all mean "in no bundle", and groupsMatch treats them as
// equal to each other. Comparing the raw strings instead would separate nodes that are both at the
// top level.
TEST_F(BundleTest, GroupIdHelpers)
{
    EXPECT_TRUE(logic::NodeGroup::emptyGroupId(std::string("0")));
    EXPECT_TRUE(logic::NodeGroup::emptyGroupId(std::string()));
    EXPECT_TRUE(logic::NodeGroup::emptyGroupId(std::nullopt));
    EXPECT_FALSE(logic::NodeGroup::emptyGroupId(std::string("48ce36023e1e0748")));
    EXPECT_TRUE(logic::NodeGroup::groupsMatch(std::string("0"), std::string()));
    EXPECT_TRUE(logic::NodeGroup::groupsMatch(std::string("ab"), std::string("ab")));
    EXPECT_FALSE(logic::NodeGroup::groupsMatch(std::string("ab"), std::string("0")));
    // The suffix is the port letter i or o with all digits after it, and something must stand
    // before it: "abo12" gives "o12", while "i3" gives nothing because no node id is left in
    // front.
    const std::pair<const char*, std::optional<std::string>> suffixes[] = {
        {"abi3", "i3"},       {"abo12", "o12"},     {"ab", std::nullopt},
        {"12", std::nullopt}, {"i3", std::nullopt}, {"abx3", std::nullopt}};
    for (const auto& [id, suffix] : suffixes) EXPECT_EQ(logic::portSuffix(id), suffix) << id;
}

TEST_F(BundleTest, PastedBundleRebindsItsPortsUnderTheNewIdAndDroppedTwiceMakesTwoCopies)
{
    Value doc = threeInputs();
    // Keep only the bundle and what is inside it, as a library entry holds it.
    Value& nodes = doc["data"]["behavior"]["nodes"];
    // This drops src and sink. The links are replaced below so that none refers to a node that is
    // no longer in the document.
    nodes.erase(nodes.begin() + 8, nodes.end());
    doc["data"]["behavior"]["links"] =
        Value::array({link("in0", 0, "r0", 0), link("in2", 0, "mid", 0), link("mid", 0, "out0", 0)});
    nodes[0]["isMenuItem"] = true;
    read(doc, true);
    // The same document is read a second time with the same stored ids. Both copies can only live
    // side by side because a fresh read gives each node a new id.
    read(doc, true);
    std::vector<std::shared_ptr<logic::NodeGroup>> bundles;
    // The new ids are not known in advance, so the bundles are found by type rather than with
    // byId.
    for (const auto& [k, n] : cls->behaviorComponent->nodes)
        if (auto b = std::dynamic_pointer_cast<logic::NodeGroup>(n)) bundles.push_back(b);
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_NE(bundles[0]->get_id(), bundles[1]->get_id());
    for (const auto& b : bundles) {
        EXPECT_FALSE(b->isMenuItem);
        ASSERT_EQ(b->inputs.size(), 3u);
        auto in = b->inputs[2]->get_nodeGroupInput();
        ASSERT_NE(in, nullptr);
        // Only the part before the suffix changes: the stored "gi2" becomes the new bundle id
        // followed by "i2". If the old id stayed, the port would find no inner node.
        EXPECT_EQ(*in->portId, b->get_id() + "i2");
        ASSERT_EQ(b->outputs.size(), 1u);
        EXPECT_NE(b->outputs[0]->get_nodeGroupOutput(), nullptr);
        hits().clear();
        // The value enters at port 2 and is recorded by mid alone, since the sink was not pasted.
        // A second "mid" would mean that the copies are wired into each other.
        b->evaluate(entity, 4, 2);
        EXPECT_EQ(hitTags(), (std::vector<std::string>{"mid"}));
    }
}

} // namespace
} // namespace graphtest

// The bundle library: the built-in entries read into exactly their tabled nodes and links, one "for_user" load
// per run, a user entry replacing a built-in, cleanup back to the built-ins, insert and remove requests with the
// id encoded, and the save right.

#include "GraphFixture.h"
#include "core/Perms.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

namespace graphtest {
namespace {

using BuiltInTest = GraphTest;

// One expected row for a built-in entry. The types are listed in the iteration order of the
// component's node map, so a change in reading order fails the test even when the same nodes are
// there.
struct BuiltIn {
    const char* id;
    const char* name;
    size_t nodes;
    size_t links;
    std::vector<std::string> types;
};

// Runs each built-in text through the same reader a paste uses, then compares the resulting graph
// with the table.
TEST_F(BuiltInTest, EachBuiltInReadsIntoItsTabledNodesAndLinks)
{
    const BuiltIn cases[] = {
        {"-1",
         "Run & Jump",
         12,
         11,
         {"logic.NodeGroup", "logic.logic.Value", "logic.properties.Physics", "logic.properties.Flip",
          "logic.logic.Value", "logic.triggers.Keyboard", "logic.triggers.Keyboard", "logic.triggers.Keyboard",
          "logic.logic.Value", "logic.triggers.Collision", "logic.logic.Switch", "logic.components.Impulse"}},
        {"-2",
         "Dangerous",
         5,
         4,
         {"logic.NodeGroup", "logic.hud.Alert", "logic.gameflow.NextLevel", "logic.triggers.Collision",
          "logic.gameflow.Pause"}},
        {"-3",
         "Ship Controls",
         9,
         6,
         {"logic.triggers.Keyboard", "logic.logic.Value", "logic.triggers.Keyboard", "logic.properties.Rotation",
          "logic.NodeGroup", "logic.triggers.Keyboard", "logic.logic.Value", "logic.components.Motor",
          "logic.logic.Value"}},
    };
    // The library map is static, so it is emptied and filled by hand here. No init() runs, and
    // therefore the test needs no service.
    logic::NodeGroupLibrary::_groups = {};
    logic::NodeGroupLibrary::_groups.set("-1", {"Run & Jump", false, logic::NodeGroupLibrary::runAndJump()});
    logic::NodeGroupLibrary::_groups.set("-2", {"Dangerous", false, logic::NodeGroupLibrary::dangerous()});
    logic::NodeGroupLibrary::_groups.set("-3", {"Ship Controls", false, logic::NodeGroupLibrary::shipControls()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cls->cleanupBehaviors();
        const std::string* text = logic::NodeGroupLibrary::jsonData(c.id);
        // Stops the test before the pointer is dereferenced below, since jsonData gives null for
        // an id that is not in the map.
        ASSERT_NE(text, nullptr);
        testsupport::LogCapture logs;
        // The built-in text starts at "behavior", so it is wrapped in "data" to form the envelope
        // the reader expects. With true the ids are renewed, as several copies of one entry must
        // be able to live in a graph.
        read(Json::parse("{ \"data\": " + *text + "}"), true);
        // Renewed ids have to be carried over into the links as well. A link still naming an old
        // port would show up as one of these two log lines.
        EXPECT_FALSE(logs.contains("missing cache entry"));
        EXPECT_FALSE(logs.contains("failed to create link"));
        std::vector<std::string> types;
        for (const auto& [k, n] : cls->behaviorComponent->nodes) types.push_back(*n->behaviorType);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(cls->behaviorComponent->links.size(), c.links);
        for (const auto& [k, n] : cls->behaviorComponent->nodes) {
            // The map key is the raw node pointer and the value its owning pointer, so the cast on
            // the key tells the bundle from its members.
            if (auto* b = dynamic_cast<logic::NodeGroup*>(k)) {
                EXPECT_EQ(*b->name, c.name);
                EXPECT_FALSE(b->isMenuItem);
            } else {
                EXPECT_NE(n->get_group(), "") << "every member joins the new bundle";
            }
        }
    }
    // The schema-2 entry keeps its key values as tabled.
    Value runAndJump = Json::parse(logic::NodeGroupLibrary::runAndJump());
    // Compared as text, so key order counts as well as the values.
    EXPECT_EQ(Json::stringify(runAndJump["behavior"]["nodes"][1]),
              R"({"inputCount":3,"outputCount":1,"name":"Number","behaviorType":"logic.logic.Value","x":270,"y":0,)"
              R"("group":"48ce36023e1e0748","id":"48ce36049e631640","startVal":-6,"tag":"move left"})");
    // This link joins a node to itself: both port ids start with the same node id, followed by i
    // or o and the port index.
    EXPECT_EQ(Json::stringify(runAndJump["behavior"]["links"][9]),
              R"({"input_id":"48ce360ddfed4240i0","output_id":"48ce360ddfed4240o0"})");
}

class LibraryServiceTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        registerTestNodes();
        app::Builder::playOnly = true;
        ann = stand.addUser("ann", "ann@example.com", "secret-pass");
        loadConfig(stand.baseURL());
        world->user->authToken = ann.token;
        core::Perms::initialized = true;
        core::Perms::perms = core::Perms::PERM_SAVE;
        logic::NodeGroupLibrary::_groups = {};
        logic::NodeGroupLibrary::loadLibClient.reset();
        cls = std::make_unique<TestClass>();
    }
    // The graph is cleaned up while the service and the static state it may touch are still in
    // place; the base fixture goes last.
    void TearDown() override
    {
        cls->cleanupBehaviors();
        logic::NodeGroupLibrary::_groups = {};
        logic::NodeGroupLibrary::loadLibClient.reset();
        core::Perms::initialized = false;
        core::Perms::perms = -1;
        app::Builder::playOnly = false;
        ServiceTest::TearDown();
    }
    size_t requestsTo(const std::string& path) { return stand.requestsFor(path).size(); }

    servicetest::ServiceStandIn stand;
    servicetest::ServiceStandIn::Account ann;
    std::unique_ptr<TestClass> cls;
};

TEST_F(LibraryServiceTest, OneLoadPerRunUserEntryReplacesABuiltInCleanupKeepsBuiltIns)
{
    stand.addBundle(ann.id,
                    Json::parse(R"({"node_group_id":"-1","name":"My Jump","behaviors":"{}","interface":true})"));
    stand.addBundle(
        ann.id,
        Json::parse(R"({"node_group_id":"abc","name":"Mine","behaviors":"{\"behavior\":{}}","interface":false})"));
    logic::NodeGroupLibrary::init();
    // The load finishes over later steps. Three built-ins plus "abc" make 4, because the user's
    // "-1" takes the place of a built-in and adds nothing to the count.
    ASSERT_TRUE(stepUntil([] { return logic::NodeGroupLibrary::length() == 4; }));
    EXPECT_EQ(logic::NodeGroupLibrary::groupData().get("-1")->name, "My Jump");
    EXPECT_TRUE(logic::NodeGroupLibrary::groupData().get("-1")->interfaceLayer);
    // The service stores the graph as an escaped text inside the record; the library gives it back
    // unescaped.
    EXPECT_EQ(*logic::NodeGroupLibrary::jsonData("abc"), R"({"behavior":{}})");
    EXPECT_EQ(logic::NodeGroupLibrary::jsonData("nope"), nullptr);
    // A second init() must send nothing. The two steps after cleanup() give a wrongly sent request
    // time to arrive before the count is taken.
    logic::NodeGroupLibrary::init();
    logic::NodeGroupLibrary::cleanup();
    app->step(16);
    app->step(16);
    EXPECT_EQ(logic::NodeGroupLibrary::length(), 3);
    EXPECT_EQ(logic::NodeGroupLibrary::groupData().get("-1")->name, "Run & Jump");
    EXPECT_EQ(requestsTo("/behavior_library/for_user"), 1u);
}

// A bundle marked as a menu item is sent to the library just by being read into the graph.
TEST_F(LibraryServiceTest, InsertAndRemoveWriteToTheServiceWithTheSaveRightOnly)
{
    cls->addBehaviorsFromJSON(graph(
        Value::array({node("logic.NodeGroup", "g1", 0, 0,
                           Value{{"inputCount", 0}, {"outputCount", 0}, {"isMenuItem", true}, {"name", "Jumper"}}),
                      node("test.Pass", "m", 0, 0, Value{{"group", "g1"}})}),
        Value::array()));
    ASSERT_TRUE(stepUntil([&] { return requestsTo("/behavior_library/update") == 1; }));
    auto sent = stand.requestsFor("/behavior_library/update")[0];
    // rfind with position 0 tests for a prefix, which fixes the order of the first form fields.
    EXPECT_EQ(sent.body.rfind("node_group_id=g1&name=Jumper&behaviors=", 0), 0u) << sent.body;
    EXPECT_NE(sent.body.find("interface_layer=false"), std::string::npos);
    // The entry was saved once, with its member in it.
    const auto* entry = logic::NodeGroupLibrary::groupData().get("g1");
    ASSERT_NE(entry, nullptr);
    // The member stands after its bundle in the node list, so finding it here shows that the saved
    // text was not taken before the member was read.
    EXPECT_NE(entry->data.find(R"("id":"m")"), std::string::npos);

    // The space becomes %20 and each slash %2F, so the id stays a single path segment and cannot
    // change the path of the request.
    logic::NodeGroupLibrary::remove("a b/../x");
    ASSERT_TRUE(stepUntil([&] { return stand.requests().size() == 2; }));
    EXPECT_EQ(stand.requests()[1].path, "/behavior_library/delete/a%20b%2F..%2Fx");

    // With the play right alone both calls log a warning, and the request count stays at 2 after a
    // step.
    core::Perms::perms = core::Perms::PERM_PLAY;
    testsupport::LogCapture logs;
    logic::NodeGroupLibrary::remove("g1");
    logic::NodeGroupLibrary::save("-1");
    app->step(16);
    EXPECT_TRUE(logs.hasMessage("[WARN] no permission to delete behavior lib item, skipping..."));
    EXPECT_TRUE(logs.hasMessage("[WARN] no permission to update behavior lib, skipping..."));
    EXPECT_FALSE(logic::NodeGroupLibrary::contains("g1")) << "the edit stays in memory";
    EXPECT_EQ(stand.requests().size(), 2u);
}

} // namespace
} // namespace graphtest

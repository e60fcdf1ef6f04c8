// The behaviour component: trigger order with stable ties and the collision filter, the save as "new" and as
// "update" against the service stand-in, the reply's version and id, the save right, the version check both
// ways and on failure, and the cleanup of a graph with nested bundles.

#include "GraphFixture.h"
#include "core/Perms.h"
#include "events/VersionCheckEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

namespace graphtest {
namespace {

using ComponentOrderTest = GraphTest;

// x decides first, so a comes first in spite of its y of 300. At x 100, b with y 10 precedes c and
// d, which share 100 and 50 and keep their reading order. The filters 1 and 4 of the two collision
// triggers combine to 5 on the class.
TEST_F(ComponentOrderTest, TriggersRunLeftToRightThenTopToBottomTiesKeepTheirOrder)
{
    Value nodes = Value::array({node("test.Pulse", "c", 100, 50), node("test.Pulse", "a", 0, 300),
                                node("test.Pulse", "b", 100, 10), node("test.Pulse", "d", 100, 50),
                                node("logic.triggers.Collision", "col1", 500, 0, Value{{"collisionFilter", 1}}),
                                node("logic.triggers.Collision", "col2", 600, 0, Value{{"collisionFilter", 4}})});
    read(graph(nodes, Value::array()));
    std::vector<std::string> order;
    for (const auto& t : cls->triggers) order.push_back(t->get_id());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "col1", "col2"}));
    EXPECT_EQ(cls->collisionFilter, 5);

    // With no triggers the whole step is skipped: the filter keeps its old value instead of being
    // recomputed to 0, and the mailboxes stay unsorted.
    cls->triggers.clear();
    cls->collisionFilter = 9;
    // The mailboxes are put in the wrong order on purpose, x 100 before x 0, so that any sorting
    // would be visible.
    cls->mailboxes = {byId("c")->shared_from_this(), byId("a")->shared_from_this()};
    cls->sortTriggers();
    EXPECT_EQ(cls->collisionFilter, 9) << "an empty trigger list sorts nothing";
    EXPECT_EQ(cls->mailboxes[0]->get_id(), "c");
}

TEST_F(ComponentOrderTest, EmptyGraphDocumentAndCleanupOfNestedBundles)
{
    read(graph(Value::array(), Value::array()));
    // The saved text starts at "behavior", without the "data" wrapper that the reader is given,
    // and the keys come in the order nodes, v, links.
    EXPECT_EQ(saved(), R"({"behavior":{"nodes":[],"v":"2","links":[]}})");
    Value nodes = Value::array(
        {node("logic.NodeGroup", "outer", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}}),
         node("logic.NodeGroup", "inner", 0, 0, Value{{"inputCount", 0}, {"outputCount", 0}, {"group", "outer"}}),
         node("test.Recorder", "m1", 0, 0, Value{{"group", "inner"}}),
         node("test.Recorder", "m2", 0, 0, Value{{"group", "outer"}}), node("test.Recorder", "top", 0, 0)});
    read(graph(nodes, Value::array({link("m1", 0, "m2", 0), link("m2", 0, "top", 0)})));
    // These shared pointers keep the nodes alive after the component lets go of them; otherwise
    // isCleanedUp() could not be asked afterwards.
    std::vector<logic::NodePtr> all;
    for (const auto& [k, n] : cls->behaviorComponent->nodes) all.push_back(n);
    testsupport::LogCapture logs;
    cls->cleanupBehaviors();
    for (const auto& n : all) EXPECT_TRUE(n->isCleanedUp());
    // m1 can be reached through inner, through outer and from the component's own list. Whatever
    // the route, its cleanup may run only once.
    EXPECT_FALSE(logs.contains("refusing to clean twice"));
    EXPECT_FALSE(logic::NodeGroup::exists("outer"));
    EXPECT_FALSE(logic::NodeGroup::exists("inner"));
    EXPECT_TRUE(cls->behaviorComponent->nodes.empty());
    EXPECT_TRUE(cls->behaviorComponent->links.empty());
}

class ComponentServiceTest : public servicetest::ServiceTest {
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
        // Holds the save right by default. A test that needs other rights overwrites this after
        // SetUp.
        core::Perms::perms = core::Perms::PERM_SAVE;
        cls = std::make_unique<TestClass>();
    }
    void TearDown() override
    {
        cls->cleanupBehaviors();
        // The rights and the build flag are static and outlive the test, so they are put back by
        // hand; otherwise the next test in the same process would inherit them.
        core::Perms::initialized = false;
        core::Perms::perms = -1;
        app::Builder::playOnly = false;
        ServiceTest::TearDown();
    }
    // The component holds its save client while a request is under way and releases it once the
    // reply is handled, for a failure as well as a success. The condition also holds when no save
    // was started, so the tests check the recorded requests or the resulting state too.
    bool waitSaved()
    {
        return stepUntil([&] { return !cls->behaviorComponent->saveRestClient; });
    }

    servicetest::ServiceStandIn stand;
    servicetest::ServiceStandIn::Account ann;
    std::unique_ptr<TestClass> cls;
};

// The component has no record id at first, so the save goes to "new". The reply supplies the id
// and version 1, and the second save uses that id in an "update" path and comes back with version
// 2.
TEST_F(ComponentServiceTest, SaveAsNewThenUpdateTakesVersionAndRecordId)
{
    cls->addBehaviorsFromJSON(graph(Value::array({node("test.Pass", "a", 3, 4)}), Value::array()));
    cls->saveBehaviors();
    ASSERT_TRUE(waitSaved());
    auto sent = stand.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/behavior/new");
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. The 5 is the default class id of TestClass.
    EXPECT_EQ(sent[0].body.rfind("entity_class_id=5&data=", 0), 0u) << sent[0].body;
    auto& component = *cls->behaviorComponent;
    EXPECT_EQ(component.version, 1);
    EXPECT_GE(component.id, 1) << "the record's id, so the next save updates it";
    EXPECT_FALSE(component.unsaved);
    // Emptied so that the count below covers the second save alone.
    stand.clearRequests();
    cls->saveBehaviors();
    ASSERT_TRUE(waitSaved());
    sent = stand.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/behavior/update/" + std::to_string(component.id));
    EXPECT_EQ(component.version, 2);
    auto stored = Json::parse(Json::stringify(stand.requests()[0].body));
    EXPECT_FALSE(stored.is_null());
}

TEST_F(ComponentServiceTest, NoSaveRightSendsNothingAndFailedSaveStaysUnsaved)
{
    cls->addBehaviorsFromJSON(graph(Value::array(), Value::array()));
    // The edit right by itself is not enough to save.
    core::Perms::perms = core::Perms::PERM_EDIT;
    testsupport::LogCapture logs;
    cls->saveBehaviors();
    // One step of the app gives a request that was wrongly queued the chance to go out before the
    // count is checked.
    app->step(16);
    EXPECT_TRUE(logs.hasMessage("no permission to update class, skipping..."));
    EXPECT_EQ(stand.requestCount(), 0u);
    core::Perms::perms = core::Perms::PERM_SAVE;
    stand.answer("/behavior/new", servicetest::Forced{500, std::string("{}")});
    // Any number other than the starting value will do: it shows that a failed reply leaves the
    // version alone rather than resetting or raising it.
    cls->behaviorComponent->version = 3;
    cls->saveBehaviors();
    ASSERT_TRUE(waitSaved());
    EXPECT_TRUE(logs.hasMessage("ERROR: Version not found on behavior update"));
    EXPECT_EQ(cls->behaviorComponent->version, 3);
    EXPECT_TRUE(cls->behaviorComponent->unsaved);
    // With the id still 0, the next save would again be sent as "new".
    EXPECT_EQ(cls->behaviorComponent->id, 0);
}

TEST_F(ComponentServiceTest, VersionCheckBothWaysAndOnFailure)
{
    // The service holds record 55 of class 5 at version 4, which the cases below compare with
    // their known version.
    stand.setBehavior(5, Json::parse(R"({"data":{"behavior":{"v":"2","nodes":[],"links":[]}}})"), 55, 4);
    struct Case {
        const char* name;
        int known;
        std::optional<servicetest::Forced> forced;
        bool needsUpdate;
    };
    // Both failing cases use the known version 3, which differs from the stored 4. Their "no
    // update" therefore comes from the unusable reply and not from equal versions.
    const Case cases[] = {
        {"same version", 4, std::nullopt, false},
        {"moved on", 3, std::nullopt, true},
        {"failure", 3, servicetest::Forced{500, std::string("{}")}, false},
        {"reply no number", 3, servicetest::Forced{200, std::string(R"({"v":1})")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand.clearForced();
        if (c.forced) stand.answer("/behavior/version/55", *c.forced);
        // Each case starts with a new component. On the first pass there is none yet, so the
        // cleanup has to accept a class without a graph.
        cls->cleanupBehaviors();
        cls->addBehaviorsFromJSON(Json::parse(R"({"data":{"behavior":{"v":"2","nodes":[],"links":[]}},"id":55})"));
        auto component = cls->behaviorComponent;
        component->version = c.known;
        // An optional keeps "no event yet" apart from an answer of false, which three of the four
        // cases expect.
        std::optional<bool> answer;
        component->addEventListener(events::VersionCheckEvent::VERSION_CHECK_COMPLETE, [&](platform::events::Event& e) {
            answer = static_cast<events::VersionCheckEvent&>(e).needsUpdate;
        });
        component->checkVersion();
        ASSERT_TRUE(stepUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.needsUpdate);
        // The check only reports. It must not take over the service's version, or a later check
        // would claim that the old graph is current.
        EXPECT_EQ(component->version, c.known);
        EXPECT_EQ(component->versionRestClient, nullptr);
    }
}

} // namespace
} // namespace graphtest

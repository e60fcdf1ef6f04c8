// The class as host of its graph: run order (ancestors first, triggers before mailboxes), the paused rules,
// triggers that take their own entity out of the game, canvas order, the per-entity reset, graphs loaded from
// the service and a released class.

#include "CoreFakes.h"
#include "TestNodes.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "model/BehaviorComponent.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tile.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>

using core::Entity;
using core::EntityClass;
using core::EntityClassPtr;
using core::EntityPtr;
using coretest::fired;
using platform::runtime::Json;

namespace {

// A graph of the test node types: each entry is (type, tag, x, y, extra keys).
std::string graph(const std::vector<std::string>& nodes)
{
    // Each entry is already JSON text and is only joined with commas; no entries give an empty
    // array. The fixed id 3 and version 2 are read back in the test that makes a class smart.
    std::string list;
    for (const auto& n : nodes) list += (list.empty() ? "" : ",") + n;
    return R"({"data": {"behavior": {"v": "2", "nodes": [)" + list + R"(], "links": []}}, "id": 3, "version": 2})";
}

// The extra text goes in unchanged before the closing brace, so it has to begin with a comma. Tags
// are not escaped either and must be free of quotes.
std::string tick(const std::string& tag, int x = 0, int y = 0, const std::string& extra = "")
{
    return R"({"behaviorType": "test.core.Tick", "tag": ")" + tag + R"(", "x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(, "outputCount": 1)" + extra + "}";
}

std::string box(const std::string& tag, int x = 0)
{
    return R"({"behaviorType": "logic.components.Mailbox", "tag": ")" + tag + R"(", "x": )" + std::to_string(x) +
           R"(, "outputCount": 1})";
}

class BehaviorHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coretest::registerTestNodes();
        // The log of fired nodes is shared by all tests, so entries from an earlier one are
        // dropped here.
        fired().clear();
        app::Grid::set_size(32);
        app::Builder::mode = app::Builder::PLAY_MODE;
        world.level = std::make_unique<coretest::FakeLevel>();
    }
    void TearDown() override
    {
        // The hooks are cleared before the classes are cleaned up, because they may refer to local
        // variables of a test that has already returned.
        coretest::destroyHook() = nullptr;
        coretest::resetHook() = nullptr;
        for (auto& c : made) c->cleanup();
        app::Builder::mode = 0;
        app::Grid::set_size(0);
    }
    EntityClassPtr makeClass(const std::vector<std::string>& nodes, int id)
    {
        auto c = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF808080), 1);
        c->unmarshallFromJSON(Json::parse(R"({"id": )" + std::to_string(id) + "}"));
        // Without nodes the class gets no graph at all, which is different from an empty graph.
        if (!nodes.empty()) c->addBehaviorsFromJSON(Json::parse(graph(nodes)));
        // The fixture keeps each class alive until the end of the test; parents are linked through
        // plain pointers, so something has to own them.
        made.push_back(c);
        return c;
    }
    EntityPtr place(const EntityClassPtr& c, int id)
    {
        auto e = c->createEntity(0, 0, false);
        // The id is what follows the colon in the log, as in "p1:50".
        e->set_id(id);
        return e;
    }

    // Members are destroyed in reverse order, so the classes go before the world they were made
    // in.
    coretest::FakeWorld world;
    std::vector<EntityClassPtr> made;
};

TEST_F(BehaviorHostTest, AncestorsFirstTriggersBeforeMailboxes)
{
    // The mailbox is listed first on purpose: the log still has "g1" before "gb", so the kind of
    // node decides and not its place in the file. Each class finishes its triggers and mailboxes
    // before the next class down begins.
    auto grand = makeClass({box("gb"), tick("g1")}, 1);
    auto parent = makeClass({tick("p1"), box("pb"), tick("p2", 5)}, 2);
    auto kid = makeClass({box("kb"), tick("k1")}, 3);
    parent->updateParent(grand.get());
    kid->updateParent(parent.get());
    auto e = place(kid, 50);
    e->think(0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"g1:50", "gb:50", "p1:50", "p2:50", "pb:50", "k1:50", "kb:50"}));
    EXPECT_FALSE(e->running);
    // The class lists only its own mailbox and not those of its ancestors, although they ran for
    // the same entity.
    ASSERT_EQ(kid->get_mailboxes().size(), 1u);
    EXPECT_EQ(kid->get_mailboxes()[0]->get_msg(), "kb");
}

TEST_F(BehaviorHostTest, PausedRules)
{
    // While the world is paused, a plain trigger is skipped and one marked "paused" runs. "off"
    // wins over "paused", so the third runs in neither state, and the mailbox runs in both.
    auto c = makeClass({tick("plain"), tick("paused", 1, 0, R"(, "paused": true)"),
                        tick("off", 2, 0, R"(, "off": true, "paused": true)"), box("box", 3)},
                       1);
    auto e = place(c, 7);
    world.paused = true;
    e->think(0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"paused:7", "box:7"}));
    fired().clear();
    world.paused = false;
    e->think(0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"plain:7", "paused:7", "box:7"}));
}

TEST_F(BehaviorHostTest, CanvasOrder)
{
    // Nodes run by x first and then by y: 5,-3 then 5,0 then 5,9 then 10,0. The list is given in
    // another order to show that the sorting matters.
    auto c = makeClass({tick("at10", 10, 0), tick("at5", 5, 0), tick("at5low", 5, 9), tick("at5high", 5, -3)}, 1);
    auto e = place(c, 1);
    e->think(0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"at5high:1", "at5:1", "at5low:1", "at10:1"}));
}

TEST_F(BehaviorHostTest, ATriggerTakingItsStoredEntityOutOfTheGame)
{
    // The level takes a stored entity out of the game as a zombie and clears its running flag.
    coretest::destroyHook() = [](core::IEntity& e) {
        e.running = false;
        e.zombie = true;
    };
    // After "kill" no further trigger runs, neither "p3" in the same class nor "k1" in the child
    // class. The mailboxes of both classes still do, which gives "pb" and "kb".
    auto parent = makeClass({tick("p1", 0), tick("kill", 1, 0, R"(, "destroys": true)"), tick("p3", 2), box("pb")}, 1);
    auto kid = makeClass({tick("k1"), box("kb")}, 2);
    kid->updateParent(parent.get());
    auto e = place(kid, 9);
    // The entity stands at 0, so -77 is a mark that think() would overwrite if it still placed the
    // tile of an entity that has left the game.
    e->tile->setX(-77);
    e->think(0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"p1:9", "kill:9", "pb:9", "kb:9"}));
    EXPECT_EQ(e->tile->x(), -77);
}

TEST_F(BehaviorHostTest, ATriggerReleasingItsTransientEntity)
{
    // A transient entity is released at once: its level drops it and cleans it up inside the graph run.
    EntityPtr held;
    coretest::destroyHook() = [&](core::IEntity& e) {
        e.running = false;
        // The copy keeps the entity alive while the test's own pointer is dropped and the cleanup
        // runs. After the hook returns, only the running think() can still be holding it.
        auto keep = held;
        held.reset();
        keep->cleanup();
    };
    auto c = makeClass({tick("kill", 0, 0, R"(, "destroys": true)"), tick("after", 1), box("box")}, 1);
    held = place(c, -4);
    std::weak_ptr<Entity> watch = held;
    // The test's pointer is emptied in the middle of this call, so the entity has to keep itself
    // alive until its graph has finished. The mailbox entry below shows that the graph does go on
    // after the cleanup.
    held->think(0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"kill:-4", "box:-4"}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(BehaviorHostTest, TheFrameWalkKeepsAnEntityItsGraphTakesOutOfTheList)
{
    // The walk's list is the transient's only owner; its graph takes it out of the list and releases it.
    std::vector<std::shared_ptr<core::IEntity>> list;
    coretest::destroyHook() = [&](core::IEntity& e) {
        e.running = false;
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &e; });
        // The pointer is copied before the erase, because the list's entry may be the only owner
        // and the reference passed to the hook would be left dangling.
        auto keep = *at;
        list.erase(at);
        keep->cleanup();
    };
    auto killer = makeClass({tick("kill", 0, 0, R"(, "destroys": true)"), tick("after", 1), box("box")}, 1);
    auto plain = makeClass({tick("t")}, 2);
    // Erasing -4 during its own turn moves -5 into place 0. The walk goes on to place 1, which is
    // now -6, so -5 is passed over in this frame and runs first in the next.
    list = {place(killer, -4), place(plain, -5), place(plain, -6)};
    std::weak_ptr<core::IEntity> watch = list.front();
    core::IEntity::thinkEach(list, 0.02);
    // The entity moved into the freed slot waits for the next frame, as the level's walk promises.
    EXPECT_EQ(fired(), (std::vector<std::string>{"kill:-4", "box:-4", "t:-6"}));
    EXPECT_TRUE(watch.expired());
    fired().clear();
    core::IEntity::thinkEach(list, 0.02);
    EXPECT_EQ(fired(), (std::vector<std::string>{"t:-5", "t:-6"}));
}

TEST_F(BehaviorHostTest, ResetReachesTheTriggersForTheEntity)
{
    auto c = makeClass({tick("a"), tick("b", 4)}, 1);
    auto e = place(c, 3);
    e->reset(false);
    // Reset entries carry the tag alone, in canvas order: "a" at x 0 and then "b" at x 4.
    EXPECT_EQ(fired(), (std::vector<std::string>{"reset a", "reset b"}));
}

// A trigger whose reset cleans up a trigger of its class (itself, one before it, one after it): every trigger
// still in the list is reset once, and none twice.
TEST_F(BehaviorHostTest, ResetReachesEveryTriggerWhenOneTakesATriggerOut)
{
    struct Case {
        std::string resetting, removed;
        std::vector<std::string> resets;
    };
    // Removing a trigger that has had its turn shifts the rest down by one: when "b" takes out
    // "a", "c" moves from place 2 to 1 and must not be skipped. In the last case "c" is gone
    // before its turn, so only two resets are logged.
    const std::vector<Case> cases = {
        {"a", "a", {"reset a", "reset b", "reset c"}},
        {"b", "a", {"reset a", "reset b", "reset c"}},
        {"c", "b", {"reset a", "reset b", "reset c"}},
        {"a", "c", {"reset a", "reset b"}},
    };
    for (const auto& k : cases) {
        auto c = makeClass({tick("a"), tick("b", 4), tick("c", 8)}, 1);
        // The hook refers to this case's class and row, so it is cleared again before the loop
        // moves on.
        coretest::resetHook() = [&](coretest::Tick& n) {
            if (n.get_tag() != k.resetting) return;
            for (const auto& t : c->triggers)
                if (t->get_tag() == k.removed) {
                    // The cleanup takes the trigger out of the very list being walked. The copy
                    // keeps it alive through the call, and the break leaves the loop before its
                    // broken iterator is used again.
                    auto hold = t;
                    hold->cleanup();
                    break;
                }
        };
        auto e = place(c, 3);
        fired().clear();
        e->reset(false);
        EXPECT_EQ(fired(), k.resets) << k.resetting << " takes out " << k.removed;
        coretest::resetHook() = nullptr;
    }
}

TEST_F(BehaviorHostTest, AReleasedClassLogsOnEveryThink)
{
    auto c = makeClass({tick("a"), box("b")}, 1);
    auto e = place(c, 3);
    // The fixture cleans up the same class once more at the end of the test, so cleanup() has to
    // bear being called twice.
    c->cleanup();
    testsupport::LogCapture logs;
    e->think(0.02);
    e->think(0.02);
    EXPECT_TRUE(fired().empty());
    // Two thinks give two entries: the message is repeated and not held back after the first time.
    EXPECT_EQ(logs.count("[ERROR] Invalid entity class or missing mailbox"), 2u);
    EXPECT_EQ(c->behaviorComponent == nullptr || c->behaviorComponent->nodes.empty(), true);
}

TEST_F(BehaviorHostTest, ReadingAGraphMakesTheClassSmart)
{
    auto c = makeClass({}, 1);
    // The entity is placed while the class still has no graph. Reading one later must therefore
    // reach entities that already exist and hand them to the level as smart.
    auto e = place(c, 3);
    EXPECT_FALSE(c->hasBehaviorComponent());
    c->addBehaviorsFromJSON(Json::parse(graph({tick("a")})));
    EXPECT_TRUE(c->hasBehaviorComponent());
    ASSERT_EQ(world.level->smart.size(), 1u);
    EXPECT_EQ(world.level->smart[0].lock(), e);
    EXPECT_EQ(c->behaviorComponent->id, 3);
    EXPECT_EQ(c->behaviorComponent->version, 2);
}

// ---- graphs from the service ----

class BehaviorLoadingTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        coretest::registerTestNodes();
        app::Grid::set_size(32);
        loadConfig(stand.baseURL());
    }
    void TearDown() override
    {
        app::Grid::set_size(0);
        ServiceTest::TearDown();
    }
    // Unlike the other fixture, this one does not keep the classes, so each test cleans up its
    // own. Each COMPLETE is added to a counter that the tests set to 0 for each row.
    EntityClassPtr makeClass(const std::string& record)
    {
        auto c = EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF808080), 1);
        c->unmarshallFromJSON(Json::parse(record));
        c->addEventListener(platform::events::Event::COMPLETE, [this](platform::events::Event&) { ++completes; });
        return c;
    }
    servicetest::ServiceStandIn stand;
    int completes = 0;
};

TEST_F(BehaviorLoadingTest, CountsDecideWhatIsRequested)
{
    // The graph holds one trigger and one mailbox, and a mailbox is not counted among the
    // triggers, so a loaded graph gives 1.
    stand.setBehavior(61, Json::parse(graph({tick("a"), box("b")})));
    struct Row {
        const char* record;
        size_t animationRequests, behaviourRequests, triggers;
    } rows[] = {
        {R"({"id": 61, "assets_count": 0, "behaviors_count": 0})", 0, 0, 0},
        {R"({"id": 61, "assets_count": 0, "behaviors_count": 2})", 0, 1, 1},
        {R"({"id": 61, "assets_count": 1, "behaviors_count": 0})", 1, 0, 0},
        {R"({"id": 61, "assets_count": 3, "behaviors_count": 1})", 1, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.record);
        stand.clearRequests();
        completes = 0;
        auto c = makeClass(r.record);
        c->loadAssets();
        c->loadBehaviors();
        ASSERT_TRUE(stepUntil([&] { return completes > 0; }));
        // A few more steps after the first COMPLETE give a second one the chance to show up, for
        // instance one from each of the two loads.
        for (int i = 0; i < 3; ++i) app->step(16);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(stand.requestsFor("/asset_image/animations_for_entity_class/61").size(), r.animationRequests);
        EXPECT_EQ(stand.requestsFor("/behavior/for_entity_class/61").size(), r.behaviourRequests);
        EXPECT_EQ(c->triggers.size(), r.triggers);
        c->cleanup();
    }
}

TEST_F(BehaviorLoadingTest, NullOrFailedRepliesStillComplete)
{
    struct Row {
        // The text "null" is valid JSON and has its own message, while an empty body and a reply
        // that is not a graph share the one for unreadable JSON. A missing body goes with the
        // status 500.
        const char* what;
        int status;
        std::optional<std::string> body;
        const char* logged;
    } rows[] = {
        {"null reply", 200, std::string("null"), "Error: loaded null behavior"},
        {"empty reply", 200, std::string(""), "incoming JSON unparsable"},
        {"server error", 500, std::nullopt, "Error: unable to load behaviors for [62]"},
        {"not a graph", 200, std::string(R"({"data": 5})"), "incoming JSON unparsable"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        stand.answer("/behavior/for_entity_class/62", {r.status, r.body});
        testsupport::LogCapture logs;
        completes = 0;
        // The record has no "assets_count", and the class must complete without it.
        auto c = makeClass(R"({"id": 62, "behaviors_count": 1})");
        c->loadAssets();
        c->loadBehaviors();
        ASSERT_TRUE(stepUntil([&] { return completes > 0; }));
        EXPECT_TRUE(logs.contains(r.logged));
        // The behaviours count as loaded even after a failure; otherwise a bad reply would keep
        // the class waiting and COMPLETE would not come.
        EXPECT_TRUE(c->get_loadInfo().behaviors);
        c->cleanup();
    }
}

} // namespace

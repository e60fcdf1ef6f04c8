/*
 * Builds behaviour graphs from JSON and records how values travel through them. The helpers
 * node(), link() and graph() make the document, GraphTest::read() hands it to a TestClass, and the
 * registry creates the nodes by their type names. A test then evaluates a node or polls the class
 * with think(), and recorders append what they receive to the one list behind hits(). That list
 * and the registry are shared by the whole process, so the list is emptied in SetUp while the
 * types are registered just once. The statics a test changes are put back in TearDown.
 */
#pragma once
// What the graph tests share: an entity class and an entity as the graph sees them, small node types of the
// tests' own (a recorder, a pass-through, a trigger, a stateful counter) registered like any other, and a
// fixture that builds graphs from behaviour JSON in a play-only build.

#include "app/Builder.h"
#include "core/IEntity.h"
#include "logic/BehaviorReader.h"
#include "logic/Delivery.h"
#include "logic/IBehaviorHost.h"
#include "logic/Link.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/NodeGroup.h"
#include "logic/NodeGroupLibrary.h"
#include "logic/NodeRegistry.h"
#include "logic/Port.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Json.h"
#include "ui/Workbench.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace graphtest {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// The smallest host a graph can live in: fixed geometry, no parent class and no mailboxes of its
// own to report. The trigger and mailbox lists and the component come from the base class.
class TestClass : public logic::IBehaviorHost {
public:
    explicit TestClass(std::string className = "Hero", int classId = 5) : _name(std::move(className)), _id(classId) { }
    int get_id() const override { return _id; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::string get_name() const override { return _name; }
    void dispatchBehaviorsAdded() override { ++behaviorsAdded; }
    int behaviorsAdded = 0;

    // What EntityClass.think does with the trigger and mailbox lists for one entity.
    void think(const logic::EntityPtr& entity, double time, bool paused = false)
    {
        // Loops over a copy, because a trigger may change the class's list while it runs, and that
        // would invalidate the iteration.
        auto list = triggers;
        // An inactive trigger is skipped. While paused, only triggers marked runWhenPaused fire.
        for (const auto& t : list)
            if (t->get_active() && (!paused || t->runWhenPaused)) t->trigger(entity, time);
        // Copied after the triggers have run, so a change they make to the mailbox list already
        // counts in this poll. Mailboxes are polled without any check for active or paused.
        auto boxes = mailboxes;
        for (const auto& m : boxes) m->trigger(entity, time);
    }

private:
    std::string _name;
    int _id;
};

// Holds its class by plain pointer and does not own it, so the class has to outlive the entity.
class TestEntity : public core::IEntity {
public:
    TestEntity(TestClass* cls, int entityId) : _class(cls), _id(entityId) { }
    int get_id() const override { return _id; }
    std::optional<std::string> get_name() const override { return "e" + std::to_string(_id); }
    core::IEntityClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "[Entity " + std::to_string(_id) + "]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return {}; }
    math::Vector2D get_fastOrigin() override { return {}; }
    void preRender() override { }

private:
    TestClass* _class;
    int _id;
};

// One delivery a Recorder saw.
struct Hit {
    std::string node;
    int value;
    int input;
    int entity;
    // Comparing all fields lets a test check a whole vector of hits in one expectation.
    bool operator==(const Hit&) const = default;
};

// Makes failed expectations readable: value 6 arriving at src on input 0 for entity 1 prints as
// "src:6@0/e1".
inline std::ostream& operator<<(std::ostream& out, const Hit& h)
{
    return out << h.node << ":" << h.value << "@" << h.input << "/e" << h.entity;
}

// One list for all recorders, so the order of hits across different nodes is kept. Tests empty it
// before each part they want to look at.
inline std::vector<Hit>& hits()
{
    static std::vector<Hit> list;
    return list;
}

// Records every value it receives (under its tag) and passes it on unchanged on output 0.
class Recorder : public logic::Node {
public:
    // Three inputs let a test see which port a value arrived on. The key list ties each saved key
    // to a getter and a setter, so "tag", "limit" and "quiet" can be given in a node's record.
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Recorder";
        inputNames = {"in", "b", "c"};
        outputNames = {"out"};
        initNode(host, data, 3, 1);
        serializable(
            data, {logic::SavedKey::text<Recorder>(
                       "tag", [](const Recorder& n) { return n.get_tag(); },
                       [](Recorder& n, std::optional<std::string> v) { n.set_tag(std::move(v)); }),
                   logic::SavedKey::integer<Recorder>(
                       "limit", [](const Recorder& n) { return n.limit; }, [](Recorder& n, int v) { n.limit = v; }),
                   logic::SavedKey::boolean<Recorder>(
                       "quiet", [](const Recorder& n) { return n.quiet; }, [](Recorder& n, bool v) { n.quiet = v; })});
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        Node::evaluate(entity, value, inputIndex);
        // Recorded before the value is passed on, so a node stands ahead of the nodes it feeds. A
        // missing entity is noted as 0 and a missing tag as "?".
        hits().push_back({get_tag().value_or("?"), value, inputIndex, entity ? entity->get_id() : 0});
        // The limit counts the whole shared list, including the hit just added and those of other
        // recorders. With a limit of 3, hits one and two are passed on and the third is not, which
        // ends a graph that loops. A limit of 0 means no limit.
        if (!quiet && (limit == 0 || static_cast<int>(hits().size()) < limit)) evaluateOutputs(entity, value, 0);
    }
    int limit = 0;
    bool quiet = false;
};

// Passes what arrives on its one (pass-through) input to its one output.
class PassThrough : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Pass";
        passIndices = {true};
        initNode(host, data, 1, 1);
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        Node::evaluate(entity, value, inputIndex);
        evaluateOutputs(entity, value, 0);
    }
};

// A trigger that fires `value` on output 0 each poll while active.
class Pulse : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Pulse";
        initNode(host, data, 0, 1);
        isTrigger = true;
        // think() skips inactive triggers, so without this the pulse would never fire there.
        set_active(true);
        // The saved key "paused" sets runWhenPaused: true means the pulse goes on firing during a
        // pause, not that it is paused itself.
        serializable(data, {logic::SavedKey::integer<Pulse>(
                                "value", [](const Pulse& n) { return n.value; }, [](Pulse& n, int v) { n.value = v; }),
                            logic::SavedKey::boolean<Pulse>(
                                "paused", [](const Pulse& n) { return n.runWhenPaused; },
                                [](Pulse& n, bool v) { n.runWhenPaused = v; })});
    }
    void trigger(const logic::EntityPtr& entity, double) override { evaluateOutputs(entity, value, 0); }
    int value = 1;
};

// Counts per entity; stateful, so it is registered for resets.
class Counter : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Counter";
        initNode(host, data, 1, 1);
        registerForReset();
    }
    // Needs a real entity, since the count is kept under its id. The value goes no further;
    // nothing is sent to the output.
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override { ++counts[entity->get_id()]; }
    // Forgets the counts of all entities whatever the flag says, and counts the call so that a
    // test can tell one reset from two.
    void reset(bool flag) override
    {
        counts.clear();
        ++resets;
    }
    // Drops one entity's count and leaves the others and the reset counter as they are.
    void resetEntity(core::IEntity& entity) override { counts.erase(entity.get_id()); }
    std::map<int, int> counts;
    int resets = 0;
};

// A mailbox node stand-in: polled after the triggers.
class Mailbox : public logic::Node {
public:
    // Does not mark itself as a trigger, unlike Pulse; think() reaches it through the separate
    // mailbox list.
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Mailbox";
        initNode(host, data, 0, 1);
    }
    // The fixed 7 differs from the default 1 of a Pulse, so a test can tell from the value which
    // of the two sent it.
    void trigger(const logic::EntityPtr& entity, double) override { evaluateOutputs(entity, 7, 0); }
};

// Stands in for the Collision trigger of a later package: a trigger with its saved side filter.
class CollisionStandIn : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Collision";
        initNode(host, data, 0, 1);
        isTrigger = true;
        serializable(data, {logic::SavedKey::integer<CollisionStandIn>(
                               "collisionFilter", [](const CollisionStandIn& n) { return n.filter; },
                               [](CollisionStandIn& n, int v) { n.filter = v; })});
    }
    // Polling it has no effect. It exists for its type name, its position and its filter.
    void trigger(const logic::EntityPtr&, double) override { }
    int filter = 0;
};

// Called from every SetUp, but the registry lives as long as the process. Recorder is registered
// first and stands for the whole set: if it is there, the rest is skipped. A type added above that
// check would be registered again for each test.
inline void registerTestNodes()
{
    logic::registerCoreNodes();
    auto& r = logic::NodeRegistry::instance();
    if (r.has("test.Recorder")) return;
    r.registerType<Recorder>("test.Recorder", "Recorder", "Tests");
    r.registerType<PassThrough>("test.Pass", "Pass", "Tests");
    r.registerType<Pulse>("test.Pulse", "Pulse", "Tests");
    r.registerType<Counter>("test.Counter", "Counter", "Tests");
    r.registerType<Mailbox>(logic::BehaviorReader::MAILBOX_TYPE, "Mailbox", "Tests");
    r.registerType<CollisionStandIn>("logic.triggers.Collision", "Collision", "Stand-ins");
    // Stand-ins for node types of later packages named by the built-in bundles: plain nodes with the stored ports.
    for (const char* type :
         {"logic.logic.Value", "logic.properties.Physics", "logic.properties.Flip", "logic.triggers.Keyboard",
          "logic.logic.Switch", "logic.components.Impulse", "logic.hud.Alert", "logic.gameflow.NextLevel",
          "logic.gameflow.Pause", "logic.properties.Rotation", "logic.components.Motor"})
        r.registerType<logic::Node>(type, type, "Stand-ins");
}

// A graph record of one node.
inline Value node(const std::string& type, const std::string& id, double x, double y, Value extra = Value::object())
{
    Value n = Value::object();
    // These counts match what the test types pass to initNode: none for a pulse or a mailbox,
    // three for a recorder, one for a pass-through or a counter. Other types get 1 unless extra
    // says otherwise.
    n["inputCount"] =
        type == "test.Pulse" || type == logic::BehaviorReader::MAILBOX_TYPE ? 0 : (type == "test.Recorder" ? 3 : 1);
    n["outputCount"] = 1;
    n["name"] = type;
    n["behaviorType"] = type;
    n["x"] = x;
    n["y"] = y;
    n["group"] = "";
    n["id"] = id;
    // Merged last, so extra can replace any default above, such as the port counts of a bundle.
    for (const auto& [k, v] : extra.items()) n[k] = v;
    return n;
}

// A port id is the node id, the letter i or o and the index: link("a", 0, "b", 1) gives input_id
// "bi1" and output_id "ao0".
inline Value link(const std::string& from, int out, const std::string& to, int in)
{
    return Value{{"input_id", to + "i" + std::to_string(in)}, {"output_id", from + "o" + std::to_string(out)}};
}

inline Value graph(Value nodes, Value links, int id = 0, int version = 0)
{
    Value doc = Value::object();
    doc["data"] = Value{{"behavior", Value{{"v", "2"}, {"nodes", std::move(nodes)}, {"links", std::move(links)}}}};
    // A zero id or version is left out altogether, which makes the document look like a graph that
    // has not been saved yet.
    if (id) doc["id"] = id;
    if (version) doc["version"] = version;
    return doc;
}

// Each test gets its own class and one entity with id 1.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestNodes();
        app::Builder::playOnly = true;
        app::Builder::live = false;
        hits().clear();
        cls = std::make_unique<TestClass>();
        entity = std::make_shared<TestEntity>(cls.get(), 1);
    }
    void TearDown() override
    {
        // The class's graph goes first, while the node and live-mode state it may use is still in
        // place; the process-wide leftovers are cleared after it.
        cls->cleanupBehaviors();
        logic::Node::cleanupAll();
        logic::LiveMode::reset();
        ui::Workbench::forgetAll();
        app::Builder::playOnly = false;
        app::Builder::live = false;
    }

    // With fresh set, the nodes get new ids, as for a paste. byId with the stored id then finds
    // nothing, while tags are still usable.
    void read(const Value& doc, bool fresh = false) { cls->addBehaviorsFromJSON(doc, fresh); }
    // Returns the first match in reading order, so after two pastes it finds the first copy. A
    // graph must have been read before.
    logic::Node* byTag(const std::string& tag) const
    {
        for (const auto& [key, n] : cls->behaviorComponent->nodes)
            if (n->get_tag() == tag) return key;
        return nullptr;
    }
    // The pointer is not owned and is good only while the node exists. An unknown id gives null,
    // and so does a class without a graph, so a misspelled id in a test ends in a null
    // dereference.
    logic::Node* byId(const std::string& id) const
    {
        if (!cls->behaviorComponent) return nullptr;
        for (const auto& [key, n] : cls->behaviorComponent->nodes)
            if (n->get_id() == id) return key;
        return nullptr;
    }
    // The text a save sends, which must be the printed document tree byte for byte.
    std::string saved() const
    {
        std::string text = cls->behaviorComponent->text();
        EXPECT_EQ(text, Json::stringify(cls->behaviorComponent->document()));
        return text;
    }
    // Keeps the order and drops value, port and entity, for tests that only ask which nodes were
    // reached.
    std::vector<std::string> hitTags() const
    {
        std::vector<std::string> tags;
        for (const auto& h : hits()) tags.push_back(h.node);
        return tags;
    }

    // Declared before the entity, so it is destroyed after it, and the entity's plain pointer to
    // the class stays valid to the end.
    std::unique_ptr<TestClass> cls;
    std::shared_ptr<TestEntity> entity;
};

} // namespace graphtest

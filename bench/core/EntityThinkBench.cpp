// One object pass of a level's frame: 2,000 smart entities without bodies, of 20 classes, each thinking (its
// class's graph: a trigger firing every frame, linked to two nodes that read and write entity state) and
// pre-rendering into its tile. The plain way: 2,000 structs making the same node calls as direct virtual calls
// and writing the same tile fields.

#include "app/Builder.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "model/BehaviorComponent.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Tile.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "support/RatioMain.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ENTITIES = 2000;
constexpr int CLASSES = 20;

// The source of each graph run: no inputs, one output, and active from construction on. Its firing
// is what makes the two nodes below run.
class Always : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        initNode(host, data, 0, 1);
        isTrigger = true;
        set_active(true);
    }
    // Sends the value 1 through output 0, the only output; the linked nodes receive it as their
    // value argument.
    void trigger(const logic::EntityPtr& entity, double) override { evaluateOutputs(entity, 1, 0); }
};

// Reads the entity's place and moves it one pixel along.
class Nudge : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override { initNode(host, data, 1, 0); }
    void evaluate(const logic::EntityPtr& entity, int value, int) override
    {
        // The cast is not checked at run time. It holds because the entities that run these graphs
        // are created by core::EntityClass in BM_EntityPass.
        auto& e = static_cast<core::Entity&>(*entity);
        // The wrap tests the old place, so with value 1 an entity at 600 still steps to 601 and
        // goes back to 0 on the next pass.
        e.displayPos.x = e.displayPos.x > 600 ? 0 : e.displayPos.x + value;
    }
};

// Reads the entity's scale and pulses it.
class Pulse : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override { initNode(host, data, 1, 0); }
    void evaluate(const logic::EntityPtr& entity, int value, int) override
    {
        auto& e = static_cast<core::Entity&>(*entity);
        // With value 1 the scale climbs by 0.01 a pass and falls back to 1 once it is above 2, so
        // a cycle takes about a hundred passes and the value stays bounded however long the
        // benchmark runs.
        e.currentScale.x = e.currentScale.x > 2 ? 1 : e.currentScale.x + 0.01 * value;
    }
};

platform::runtime::Json::Value smallGraph()
{
    using Value = platform::runtime::Json::Value;
    Value nodes = Value::array();
    // The behaviorType strings must equal the names registered in BM_EntityPass, and the ids "t",
    // "a" and "b" are what the links below are built from.
    nodes.push_back(Value{{"behaviorType", "bench.Always"}, {"id", "t"}, {"outputCount", 1}, {"x", 0}, {"y", 0}});
    nodes.push_back(Value{{"behaviorType", "bench.Nudge"}, {"id", "a"}, {"inputCount", 1}, {"x", 1}, {"y", 0}});
    nodes.push_back(Value{{"behaviorType", "bench.Pulse"}, {"id", "b"}, {"inputCount", 1}, {"x", 1}, {"y", 1}});
    Value links = Value::array();
    // A link end joins the node id, "i" or "o" for input or output, and the port number: "to0" is
    // output 0 of node t, "ai0" input 0 of node a. Both links leave the same output, so one firing
    // reaches both nodes.
    links.push_back(Value{{"input_id", "ai0"}, {"output_id", "to0"}});
    links.push_back(Value{{"input_id", "bi0"}, {"output_id", "to0"}});
    return Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
}

void BM_EntityPass(benchmark::State& state)
{
    // These settings are static and so shared by the whole process; they are made before the first
    // class or entity exists.
    app::Builder::playOnly = true;
    app::Builder::live = false;
    app::Grid::set_size(32);
    auto& registry = logic::NodeRegistry::instance();
    // The benchmark library may call this function several times while it looks for an iteration
    // count, but the registry outlives a call, so the types are registered only once.
    if (!registry.has("bench.Always")) {
        registry.registerType<Always>("bench.Always", "Always", "Bench");
        registry.registerType<Nudge>("bench.Nudge", "Nudge", "Bench");
        registry.registerType<Pulse>("bench.Pulse", "Pulse", "Bench");
    }
    // Log messages are dropped while classes and entities are made. What setSink returns is handed
    // back to it after the set-up.
    auto quiet = platform::runtime::Log::setSink([](const std::string&) {});
    std::vector<core::EntityClassPtr> classes;
    for (int i = 0; i < CLASSES; ++i) {
        auto c = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF4080C0), 1);
        c->unmarshallFromJSON(platform::runtime::Json::Value{{"id", i + 1}, {"name", "Bench " + std::to_string(i)}});
        c->addBehaviorsFromJSON(smallGraph());
        c->updateGeometry();
        classes.push_back(c);
    }
    // Held as a level holds its smart objects.
    std::vector<std::shared_ptr<core::IEntity>> entities;
    // Entities take the classes in turn, 100 for each of the 20. Entity 100 gets class 0 and the
    // place (700 % 600, 1300 % 400) = (100, 100).
    for (int i = 0; i < ENTITIES; ++i)
        entities.push_back(classes[size_t(i % CLASSES)]->createEntity((i * 7) % 600, (i * 13) % 400, false));
    platform::runtime::Log::setSink(quiet);
    for (auto _ : state) {
        // The level's own walk over its smart objects.
        core::IEntity::thinkEach(entities, 0.033);
        benchmark::DoNotOptimize(entities.front()->tile.get());
    }
    if (entities.front()->tile->x() == 0 && entities.front()->displayPos.x == 0)
        state.SkipWithError("the graph did not move the entity");
    // Entities are cleaned up before the classes that created them.
    for (auto& e : entities) e->cleanup();
    for (auto& c : classes) c->cleanup();
}
BENCHMARK(BM_EntityPass);

// The fields the two plain nodes and the tile update need. The centre (16, 16) is half of the
// 32-pixel bitmap used for the entity classes.
struct PlainState {
    double x = 0, y = 0, scale = 1, cx = 16, cy = 16;
    std::shared_ptr<platform::display::Tile> tile = platform::display::Tile::create();
};
struct PlainNode {
    virtual ~PlainNode() = default;
    virtual void evaluate(PlainState& s, int value) = 0;
};
struct PlainNudge : PlainNode {
    // noinline keeps this a real call through the virtual table; inlined, the loop would lose the
    // call cost it is there to measure.
    [[gnu::noinline]] void evaluate(PlainState& s, int value) override { s.x = s.x > 600 ? 0 : s.x + value; }
};
struct PlainPulse : PlainNode {
    [[gnu::noinline]] void evaluate(PlainState& s, int value) override
    {
        s.scale = s.scale > 2 ? 1 : s.scale + 0.01 * value;
    }
};
struct PlainTrigger {
    // Pointers that are not owned: the nodes live on the stack of BM_PlainPass and are declared
    // before the triggers, so they outlive them.
    std::vector<PlainNode*> targets;
    [[gnu::noinline]] virtual void trigger(PlainState& s)
    {
        for (auto* n : targets) n->evaluate(s, 1);
    }
    virtual ~PlainTrigger() = default;
};

void BM_PlainPass(benchmark::State& state)
{
    PlainNudge nudge;
    PlainPulse pulse;
    std::vector<PlainTrigger> triggers(CLASSES);
    // All triggers share the same two nodes, which works because the nodes keep no state of their
    // own and change only the PlainState passed in.
    for (auto& t : triggers) t.targets = {&nudge, &pulse};
    // Each element is default-constructed in place, so each gets its own tile. Filling the vector
    // with copies of one PlainState would make all of them share a single tile.
    std::vector<PlainState> states(ENTITIES);
    for (int i = 0; i < ENTITIES; ++i) {
        states[size_t(i)].x = (i * 7) % 600;
        states[size_t(i)].y = (i * 13) % 400;
    }
    for (auto _ : state) {
        for (int i = 0; i < ENTITIES; ++i) {
            auto& s = states[size_t(i)];
            triggers[size_t(i % CLASSES)].trigger(s);
            auto& tile = *s.tile;
            // The centre is added before the cut to a whole number and taken off again after it: x
            // = 10 gives int(26) - int(16) = 10, added to the tile's origin.
            tile.setX(tile.originX() + int(s.x + s.cx) - int(s.cx));
            tile.setY(tile.originY() + int(s.y + s.cy) - int(s.cy));
            tile.setScaleX(s.scale);
            // These values do not change here, but they are written each pass so that the tile
            // receives the full set of writes.
            tile.setScaleY(1);
            tile.setRotation(0);
            tile.setAlpha(1);
        }
        benchmark::DoNotOptimize(states.front().tile.get());
    }
}
BENCHMARK(BM_PlainPass);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_EntityPass", "BM_PlainPass"}})

// A behaviour graph of 2,000 trigger nodes (every trigger type, a tenth of them inside bundles, about 1.5 links
// per node into recorder-free sinks of the graph core) read from its text through parse and
// addBehaviorsFromJSON, and written as the behaviour component prints it, against a raw parse and a raw print
// of the same text. The log is discarded.

#include "app/Builder.h"
#include "core/IEntity.h"
#include "logic/IBehaviorHost.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/triggers/TriggerNodes.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "support/RatioMain.h"
#include "ui/KeyHandler.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

constexpr int NODES = 2000;
constexpr int BUNDLE_SIZE = 10;
constexpr int BUNDLES = 20;

class BenchClass : public logic::IBehaviorHost {
public:
    int get_id() const override { return 1; }
    core::IEntityClass* get_parent() const override { return nullptr; }
    std::vector<const util::IMailbox*> get_mailboxes() const override { return {}; }
    bool inheritsFrom(int) const override { return false; }
    int get_gameLayer() const override { return 1; }
    int get_cols() const override { return 1; }
    int get_rows() const override { return 1; }
    bool get_moves() const override { return false; }
    bool get_physicsRotEnabled() const override { return false; }
    void updateGeometry() override { }
    std::string get_name() const override { return "Bench"; }
    void dispatchBehaviorsAdded() override { }
};

// Type, input count, output count and the type's own saved keys.
struct Kind {
    const char* type;
    int inputs;
    int outputs;
    Value keys;
};

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"logic.triggers.Timer", 3, 1, Value{{"delay", 15}, {"count", 0}}},
        {"logic.triggers.Always", 0, 1, Value::object()},
        {"logic.triggers.Once", 0, 1, Value{{"resetOnLevelStart", true}}},
        {"logic.triggers.Shake", 0, 1, Value::object()},
        {"logic.triggers.Proximity", 0, 2,
         Value{{"targetEntityId", 0},
               {"threshold", 64},
               {"once", false},
               {"targetClassId", 2},
               {"nearestOnly", true},
               {"delay", 10},
               {"firstObject", false},
               {"allObjects", false}}},
        {"logic.triggers.MouseMove", 0, 2, Value::object()},
        {"logic.triggers.MouseClick", 0, 4, Value{{"global", false}, {"rightClick", true}}},
        {"logic.triggers.Keyboard", 0, 2, Value{{"keyCode", 37}, {"repeats", true}, {"delay", 2}}},
        {"logic.triggers.Collision", 0, 1,
         Value{{"targetClassId", 0},
               {"targetEntityId", 0},
               {"collisionFilter", 5},
               {"collideWithEntity", false},
               {"delay", 3}}},
        // A Timer takes inputs, so the links have somewhere to go.
        {"logic.triggers.Timer", 3, 1, Value{{"delay", 2}, {"count", 3}}},
    };
    return list;
}

std::string graphText()
{
    Value nodes = Value::array();
    Value links = Value::array();
    std::vector<std::pair<int, int>> ports; // inputs, outputs per node
    for (int b = 0; b < BUNDLES; ++b)
        nodes.push_back(Value{{"inputCount", 0},
                              {"outputCount", 0},
                              {"name", "Bundle"},
                              {"behaviorType", "logic.NodeGroup"},
                              {"x", b * 90},
                              {"y", 0},
                              {"group", ""},
                              {"id", "b" + std::to_string(b)},
                              {"isMenuItem", false}});
    for (int i = 0; i < NODES - BUNDLES; ++i) {
        const Kind& k = kinds()[static_cast<size_t>(i) % kinds().size()];
        const bool inBundle = i < BUNDLES * BUNDLE_SIZE;
        Value n = Value{{"inputCount", k.inputs},
                        {"outputCount", k.outputs},
                        {"name", k.type},
                        {"behaviorType", k.type},
                        {"x", (i % 40) * 90},
                        {"y", (i / 40) * 64},
                        {"group", inBundle ? "b" + std::to_string(i / BUNDLE_SIZE) : std::string()},
                        {"id", "n" + std::to_string(i)}};
        for (const auto& [key, v] : k.keys.items()) n[key] = v;
        nodes.push_back(std::move(n));
        ports.emplace_back(k.inputs, k.outputs);
    }
    // Three links for every two nodes. Only the Timer has inputs: each node leads to the next Timer after it,
    // and every second node also to the Timer after that one.
    const int count = static_cast<int>(ports.size());
    auto nextTimer = [&](int from) {
        for (int j = from + 1; j < count; ++j)
            if (ports[static_cast<size_t>(j)].first > 0) return j;
        return -1;
    };
    auto add = [&](int from, int to, int out, int in) {
        if (to < 0 || ports[static_cast<size_t>(from)].second == 0) return;
        out %= ports[static_cast<size_t>(from)].second;
        in %= ports[static_cast<size_t>(to)].first;
        links.push_back(Value{{"input_id", "n" + std::to_string(to) + "i" + std::to_string(in)},
                              {"output_id", "n" + std::to_string(from) + "o" + std::to_string(out)}});
    };
    for (int i = 0; i < count; ++i) {
        const int first = nextTimer(i);
        add(i, first, 0, i);
        if (i % 2 == 0 && first >= 0) add(i, nextTimer(first), 1, i + 1);
    }
    Value doc = Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", links}}}}},
                      {"id", 12},
                      {"version", 3}};
    return Json::stringify(doc);
}

const std::string& text()
{
    static const std::string t = graphText();
    return t;
}

struct Quiet {
    Quiet() : previous(platform::runtime::Log::setSink([](const std::string&) {})) { }
    ~Quiet() { platform::runtime::Log::setSink(previous); }
    platform::runtime::Log::Sink previous;
};

void setUp()
{
    app::Builder::playOnly = true;
    app::Builder::live = false;
    logic::registerCoreNodes();
    logic::triggers::registerTriggerNodes();
}

void BM_ReadGraph(benchmark::State& state)
{
    setUp();
    Quiet quiet;
    size_t made = 0;
    for (auto _ : state) {
        BenchClass cls;
        cls.addBehaviorsFromJSON(Json::parse(text()));
        made = cls.behaviorComponent->nodes.size();
        state.PauseTiming();
        cls.cleanupBehaviors();
        logic::Node::cleanupAll();
        ui::KeyHandler::resetAll();
        state.ResumeTiming();
    }
    if (made != NODES) state.SkipWithError("not every node was made");
}
BENCHMARK(BM_ReadGraph)->Unit(benchmark::kMillisecond);

void BM_RawParse(benchmark::State& state)
{
    for (auto _ : state) {
        Value v = Json::parse(text());
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RawParse)->Unit(benchmark::kMillisecond);

void BM_WriteGraph(benchmark::State& state)
{
    setUp();
    Quiet quiet;
    BenchClass cls;
    cls.addBehaviorsFromJSON(Json::parse(text()));
    size_t length = 0;
    for (auto _ : state) {
        std::string out = cls.behaviorComponent->text();
        length = out.size();
        benchmark::DoNotOptimize(out);
    }
    if (length < text().size() / 2) state.SkipWithError("the written graph is too short");
    cls.cleanupBehaviors();
    logic::Node::cleanupAll();
    ui::KeyHandler::resetAll();
}
BENCHMARK(BM_WriteGraph)->Unit(benchmark::kMillisecond);

void BM_RawDump(benchmark::State& state)
{
    const Value parsed = Json::parse(text());
    for (auto _ : state) {
        std::string out = Json::stringify(parsed);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RawDump)->Unit(benchmark::kMillisecond);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_ReadGraph", "BM_RawParse"}, {"BM_WriteGraph", "BM_RawDump"}})

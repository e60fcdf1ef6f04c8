#pragma once
// What the behaviour-graph benchmarks share: an entity class and an entity as a graph sees them, a log that
// discards everything, the play-only set-up, the text of a large graph made of given node kinds (bundles first,
// a tenth of the nodes inside them), and the four graph I/O cases: the text read through parse and
// addBehaviorsFromJSON against a raw parse, and written as the behaviour component's save prints it against a
// raw print of the parsed text.

#include "app/Builder.h"
#include "core/IEntity.h"
#include "logic/Node.h"
#include "model/BehaviorComponent.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "support/BenchClass.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

using Value = platform::runtime::Json::Value;

class BenchEntity : public core::IEntity {
public:
    explicit BenchEntity(BenchClass* cls) : _class(cls) { }
    int get_id() const override { return 1; }
    std::optional<std::string> get_name() const override { return std::nullopt; }
    core::IEntityClass* get_entityClass() const override { return _class; }
    std::string toString() const override { return "[Entity]"; }
    std::shared_ptr<assets::Image> get_image() const override { return nullptr; }
    core::IEntity* get_attachedTo() const override { return nullptr; }
    core::IParticle* get_particle() const override { return nullptr; }
    math::Vector2D get_origin() override { return {}; }
    math::Vector2D get_fastOrigin() override { return {}; }
    void preRender() override { }

private:
    BenchClass* _class;
};

// Discards the log while it lives.
struct QuietLog {
    QuietLog() : previous(platform::runtime::Log::setSink([](const std::string&) {})) { }
    ~QuietLog() { platform::runtime::Log::setSink(previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
    platform::runtime::Log::Sink previous;
};

// A play-only build with live mode off: nodes make no views.
inline void playOnly()
{
    app::Builder::playOnly = true;
    app::Builder::live = false;
}

// A node type with its port counts and its own saved keys.
struct NodeKind {
    const char* type;
    int inputs;
    int outputs;
    Value keys;
};

// Inputs and outputs of the nodes n0, n1, ... in order (the bundles not among them).
using PortCounts = std::vector<std::pair<int, int>>;
// Adds a link from output `out` of node `from` to input `in` of node `to` (both taken modulo the ports there);
// nothing when `to` is below 0 or either side has no ports.
using AddLink = std::function<void(int from, int to, int out, int in)>;

constexpr int GRAPH_NODES = 2000;
constexpr int GRAPH_BUNDLES = 20;
constexpr int BUNDLE_SIZE = 10;

// The text of a record envelope holding GRAPH_NODES nodes: GRAPH_BUNDLES bundles, then nodes of `kinds` in turn,
// the first GRAPH_BUNDLES * BUNDLE_SIZE of them inside the bundles; `link` adds the links.
inline std::string graphText(const std::vector<NodeKind>& kinds,
                             const std::function<void(const PortCounts&, const AddLink&)>& link)
{
    using platform::runtime::Json;
    Value nodes = Value::array();
    Value links = Value::array();
    PortCounts ports;
    for (int b = 0; b < GRAPH_BUNDLES; ++b)
        nodes.push_back(Value{{"inputCount", 0},
                              {"outputCount", 0},
                              {"name", "Bundle"},
                              {"behaviorType", "logic.NodeGroup"},
                              {"x", b * 90},
                              {"y", 0},
                              {"group", ""},
                              {"id", "b" + std::to_string(b)},
                              {"isMenuItem", false}});
    for (int i = 0; i < GRAPH_NODES - GRAPH_BUNDLES; ++i) {
        const NodeKind& k = kinds[static_cast<size_t>(i) % kinds.size()];
        const bool inBundle = i < GRAPH_BUNDLES * BUNDLE_SIZE;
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
    link(ports, [&](int from, int to, int out, int in) {
        if (to < 0 || ports[static_cast<size_t>(from)].second == 0 || ports[static_cast<size_t>(to)].first == 0) return;
        out %= ports[static_cast<size_t>(from)].second;
        in %= ports[static_cast<size_t>(to)].first;
        links.push_back(Value{{"input_id", "n" + std::to_string(to) + "i" + std::to_string(in)},
                              {"output_id", "n" + std::to_string(from) + "o" + std::to_string(out)}});
    });
    Value doc = Value{{"data", Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", links}}}}},
                      {"id", 12},
                      {"version", 3}};
    return Json::stringify(doc);
}

// Registers BM_ReadGraph, BM_RawParse, BM_WriteGraph and BM_RawDump on the graph `text` gives. `setUp` registers
// the node types; `forget` drops what a graph of them leaves outside the class once it is cleaned up.
inline bool registerGraphIo(const std::string& (*text)(), void (*setUp)(), void (*forget)())
{
    using platform::runtime::Json;
    auto release = [forget](BenchClass& cls) {
        cls.cleanupBehaviors();
        logic::Node::cleanupAll();
        forget();
    };
    benchmark::RegisterBenchmark("BM_ReadGraph", [=](benchmark::State& state) {
        setUp();
        QuietLog quiet;
        size_t made = 0;
        for (auto _ : state) {
            BenchClass cls;
            cls.addBehaviorsFromJSON(Json::parse(text()));
            made = cls.behaviorComponent->nodes.size();
            state.PauseTiming();
            release(cls);
            state.ResumeTiming();
        }
        if (made != GRAPH_NODES) state.SkipWithError("not every node was made");
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RawParse", [=](benchmark::State& state) {
        for (auto _ : state) {
            Value v = Json::parse(text());
            benchmark::DoNotOptimize(v);
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WriteGraph", [=](benchmark::State& state) {
        setUp();
        QuietLog quiet;
        BenchClass cls;
        cls.addBehaviorsFromJSON(Json::parse(text()));
        size_t length = 0;
        for (auto _ : state) {
            std::string out = cls.behaviorComponent->text();
            length = out.size();
            benchmark::DoNotOptimize(out);
        }
        if (length < text().size() / 2) state.SkipWithError("the written graph is too short");
        release(cls);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RawDump", [=](benchmark::State& state) {
        const Value parsed = Json::parse(text());
        for (auto _ : state) {
            std::string out = Json::stringify(parsed);
            benchmark::DoNotOptimize(out);
        }
    })->Unit(benchmark::kMillisecond);
    return true;
}

} // namespace benchsupport

// The program's JSON reader and writer against plain nlohmann doing the same work. Our reader adds a nesting
// check per value, our writer its own number and UTF-8 rules; the ratios show what they cost.
#include "../support/RatioMain.h"
#include "platform/runtime/Json.h"

#include <benchmark/benchmark.h>

#include <string>

using platform::runtime::Json;

namespace {
// A behaviour graph of the size a level carries: records of nodes with ports, links and mixed numbers.
std::string sampleText()
{
    Json::Value graph = Json::Value::object();
    Json::Value nodes = Json::Value::array();
    for (int i = 0; i < 400; ++i) {
        Json::Value node = Json::Value::object();
        node["id"] = i;
        node["behaviorType"] = "logic.triggers.Keyboard";
        node["x"] = i * 12.5;
        node["y"] = i / 3.0;
        node["label"] = "node \xC3\xA9 " + std::to_string(i);
        node["data"] = Json::Value::object({{"keyCode", 65 + i % 26}, {"repeat", i % 2 == 0}, {"speed", 0.00001 * i}});
        nodes.push_back(node);
    }
    graph["nodes"] = nodes;
    Json::Value links = Json::Value::array();
    for (int i = 0; i + 1 < 400; ++i) links.push_back(Json::Value::array({i, i + 1, 0, 1}));
    graph["links"] = links;
    return graph.dump();
}

const std::string& text()
{
    static const std::string t = sampleText();
    return t;
}

void BM_ParseOurs(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

void BM_ParsePlainLibrary(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(Json::Value::parse(text()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

void BM_WriteOurs(benchmark::State& state)
{
    Json::Value value = Json::parse(text());
    for (auto _ : state) benchmark::DoNotOptimize(Json::stringify(value));
}

void BM_WritePlainLibrary(benchmark::State& state)
{
    Json::Value value = Json::parse(text());
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
}
} // namespace

BENCHMARK(BM_ParseOurs);
BENCHMARK(BM_ParsePlainLibrary);
BENCHMARK(BM_WriteOurs);
BENCHMARK(BM_WritePlainLibrary);

QUARVEL_BENCHMARK_RATIOS({{"BM_ParseOurs", "BM_ParsePlainLibrary"}, {"BM_WriteOurs", "BM_WritePlainLibrary"}})

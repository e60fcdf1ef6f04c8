// A bubbling event dispatched at the bottom of a display tree ten deep, one listener per node, against a plain
// loop making the same ten listener calls. The difference is the price of the phases: the path walk, the
// per-node listener snapshots and the keep-alive references.
#include "../support/RatioMain.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace platform::display;
using platform::events::Event;
using platform::events::Listener;

namespace {

constexpr int DEPTH = 10;

void BM_DispatchThroughTree(benchmark::State& state)
{
    auto stage = Stage::create();
    long long calls = 0;
    std::vector<SpritePtr> nodes;
    DisplayObjectContainer* parent = stage.get();
    for (int i = 0; i < DEPTH - 1; ++i) {
        auto s = Sprite::create();
        parent->addChild(s);
        nodes.push_back(s);
        parent = s.get();
    }
    auto fn = [&calls](Event&) { ++calls; };
    stage->addEventListener("ping", Listener::function(fn));
    for (auto& n : nodes) n->addEventListener("ping", Listener::function(fn));
    Event event("ping", true);
    auto& target = *nodes.back();
    for (auto _ : state) {
        target.dispatchEvent(event);
        benchmark::DoNotOptimize(calls);
    }
    if (calls != static_cast<long long>(state.iterations()) * DEPTH) state.SkipWithError("wrong number of calls");
}

void BM_PlainLoopOfTheSameCalls(benchmark::State& state)
{
    long long calls = 0;
    std::vector<std::function<void(Event&)>> listeners(DEPTH, [&calls](Event&) { ++calls; });
    Event event("ping", true);
    for (auto _ : state) {
        for (auto& l : listeners) l(event);
        benchmark::DoNotOptimize(calls);
    }
}

} // namespace

BENCHMARK(BM_DispatchThroughTree);
BENCHMARK(BM_PlainLoopOfTheSameCalls);

QUARVEL_BENCHMARK_RATIOS({{"BM_DispatchThroughTree", "BM_PlainLoopOfTheSameCalls"}})

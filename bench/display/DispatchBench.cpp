// Dispatch costs against plain loops of the same work:
//  - a bubbling event dispatched at the bottom of a display tree ten deep, one listener per node, against a plain
//    loop making the same ten listener calls (the price of the phases: path walk, snapshots, keep-alive);
//  - the "enterFrame" broadcast to 1,000 listeners against a plain loop of the same 1,000 calls;
//  - a frame with the pointer still over a 5,000-object tree against the same frame with the pointer outside.
#include "../support/RatioMain.h"
#include "platform/display/Graphics.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/runtime/RuntimeContext.h"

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

// "enterFrame" to 1,000 dispatchers with one listener each, against a plain loop of the same 1,000 calls.
constexpr int MEMBERS = 1000;

void BM_EnterFrameBroadcast(benchmark::State& state)
{
    platform::runtime::RuntimeContext::rebuild();
    long long calls = 0;
    std::vector<platform::events::EventDispatcherPtr> members;
    std::vector<platform::events::Connection> connections;
    for (int i = 0; i < MEMBERS; ++i) {
        members.push_back(std::make_shared<platform::events::EventDispatcher>());
        connections.push_back(members.back()->addEventListener(Event::ENTER_FRAME, [&calls](Event&) { ++calls; }));
    }
    for (auto _ : state) {
        platform::events::EventDispatcher::broadcastEnterFrame();
        benchmark::DoNotOptimize(calls);
    }
    if (calls != static_cast<long long>(state.iterations()) * MEMBERS) state.SkipWithError("wrong number of calls");
}

void BM_PlainLoopOfTheBroadcastsCalls(benchmark::State& state)
{
    long long calls = 0;
    std::vector<std::function<void(Event&)>> listeners(MEMBERS, [&calls](Event&) { ++calls; });
    Event event(Event::ENTER_FRAME);
    for (auto _ : state) {
        for (auto& l : listeners) l(event);
        benchmark::DoNotOptimize(calls);
    }
}

// A frame with the pointer still over a 5,000-object tree (50 sprites of 99 shapes each) against the same frame
// with the pointer outside the window: the per-frame roll-over check walks nothing while nothing changed.
constexpr int GROUPS = 50;
constexpr int SHAPES_PER_GROUP = 99;

StagePtr bigTree()
{
    auto stage = Stage::create(1000, 500);
    for (int g = 0; g < GROUPS; ++g) {
        auto group = Sprite::create();
        group->setX((g % 10) * 100);
        group->setY((g / 10) * 100);
        stage->addChild(group);
        for (int k = 0; k < SHAPES_PER_GROUP; ++k) {
            auto shape = Sprite::create();
            shape->graphics()->beginFill(0x224466);
            shape->graphics()->drawRect(0, 0, 9, 9);
            shape->graphics()->endFill();
            shape->setX((k % 10) * 10);
            shape->setY((k / 10) * 10);
            group->addChild(shape);
        }
    }
    return stage;
}

// Both frames start on a cache line: a few nanoseconds each, their times moved by a tenth with where the code
// linked before them left them.
__attribute__((aligned(64))) void BM_FrameWithPointerOverTree(benchmark::State& state)
{
    platform::runtime::RuntimeContext::rebuild();
    auto stage = bigTree();
    stage->pointerMove(455, 255);
    long long now = 0;
    for (auto _ : state) stage->enterFrame(now += 16);
    state.counters["walksPerFrame"] = double(stage->hoverWalks()) / double(state.iterations());
}

__attribute__((aligned(64))) void BM_FrameWithPointerOutside(benchmark::State& state)
{
    platform::runtime::RuntimeContext::rebuild();
    auto stage = bigTree();
    long long now = 0;
    for (auto _ : state) stage->enterFrame(now += 16);
}

} // namespace

BENCHMARK(BM_DispatchThroughTree);
BENCHMARK(BM_PlainLoopOfTheSameCalls);
BENCHMARK(BM_EnterFrameBroadcast);
BENCHMARK(BM_PlainLoopOfTheBroadcastsCalls);
BENCHMARK(BM_FrameWithPointerOverTree);
BENCHMARK(BM_FrameWithPointerOutside);

QUARVEL_BENCHMARK_RATIOS({{"BM_DispatchThroughTree", "BM_PlainLoopOfTheSameCalls"},
                          {"BM_EnterFrameBroadcast", "BM_PlainLoopOfTheBroadcastsCalls"},
                          {"BM_FrameWithPointerOverTree", "BM_FrameWithPointerOutside"}})

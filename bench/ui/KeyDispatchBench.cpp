// A key going down on the stage and reaching 100 Keyboard nodes waiting for it through the keyboard
// dispatcher, against a plain loop telling the same nodes the same key state; and the price of a key that
// no node waits for (the stage's event and the dispatcher's look-ups only).
#include "../support/RatioMain.h"
#include "logic/triggers/IKeyboard.h"
#include "platform/app/SdlInput.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "ui/KeyHandler.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int NODES = 100;
constexpr int KEY_A = 65;

// What a Keyboard node does when told its key state: record it and mark itself active. The real node's code
// lies in another file, out of reach of inlining for the dispatcher and a plain loop alike; noinline keeps the
// compiler from folding it into the plain loop here.
class BenchKeyboard : public logic::triggers::IKeyboard {
public:
    int get_keyCode() const override { return KEY_A; }
    __attribute__((noinline)) bool set_keyDown(bool down) override
    {
        _keyDown = down;
        _active = true;
        ++calls;
        return down;
    }
    const core::IEntityClass* get_entityClass() const override { return nullptr; }
    std::string toString() const override { return "[Node:bench]"; }
    long long calls = 0;

private:
    bool _keyDown = false;
    bool _active = false;
};

// A held key's repeated key-down, as the application hands it to the stage.
platform::app::InputEvent keyDown(SDL_Keycode sym)
{
    return platform::app::InputEvent::keyEvent(true, platform::app::SdlInput::keyInput(sym, KMOD_NONE, true));
}

std::vector<std::shared_ptr<BenchKeyboard>> makeNodes()
{
    std::vector<std::shared_ptr<BenchKeyboard>> nodes;
    for (int i = 0; i < NODES; ++i) nodes.push_back(std::make_shared<BenchKeyboard>());
    return nodes;
}

long long totalCalls(const std::vector<std::shared_ptr<BenchKeyboard>>& nodes)
{
    long long n = 0;
    for (auto& node : nodes) n += node->calls;
    return n;
}

void BM_StageKeyThroughKeyHandler(benchmark::State& state)
{
    ui::KeyHandler::resetAll();
    auto stage = platform::display::Stage::create();
    auto handler = ui::KeyHandler::create(*stage);
    auto nodes = makeNodes();
    for (auto& node : nodes) ui::KeyHandler::register_(node, false);
    const auto event = keyDown(SDLK_a);
    for (auto _ : state) stage->handleInput(event);
    if (totalCalls(nodes) != static_cast<long long>(state.iterations()) * NODES) state.SkipWithError("missed nodes");
    ui::KeyHandler::resetAll();
}

void BM_PlainLoopOverTheNodes(benchmark::State& state)
{
    auto nodes = makeNodes();
    std::vector<logic::triggers::IKeyboard*> plain;
    for (auto& node : nodes) plain.push_back(node.get());
    for (auto _ : state) {
        for (auto* node : plain) node->set_keyDown(true);
        benchmark::ClobberMemory();
    }
    if (totalCalls(nodes) != static_cast<long long>(state.iterations()) * NODES) state.SkipWithError("missed nodes");
}

void BM_StageKeyNoNodeWaitsFor(benchmark::State& state)
{
    ui::KeyHandler::resetAll();
    auto stage = platform::display::Stage::create();
    auto handler = ui::KeyHandler::create(*stage);
    auto nodes = makeNodes();
    for (auto& node : nodes) ui::KeyHandler::register_(node, false);
    const auto event = keyDown(SDLK_b);
    for (auto _ : state) stage->handleInput(event);
    if (totalCalls(nodes) != 0) state.SkipWithError("a node was reached");
    ui::KeyHandler::resetAll();
}

BENCHMARK(BM_StageKeyThroughKeyHandler);
BENCHMARK(BM_PlainLoopOverTheNodes);
BENCHMARK(BM_StageKeyNoNodeWaitsFor);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_StageKeyThroughKeyHandler", "BM_PlainLoopOverTheNodes"},
                          {"BM_StageKeyNoNodeWaitsFor", "BM_PlainLoopOverTheNodes"}})

// Emitting particles: 50 entities each emitting one particle on every processed frame (a lifetime of 100
// frames, so each keeps 100 alive and recycles one per frame from the pool) for 600 frames, against the same
// 5,000 entities of the particle class thinking as plain level entities. Each particle is thrown another way
// (the direction turns by 137 degrees per emit), so the live ones spread out as in a fountain. The plain
// entities fly too: each gets the push a particle gets once per particle lifetime, all the same way, so that
// both sides move 5,000 awake bodies (at rest they would sleep, and the engine and their think would skip
// them). The particle class keeps the record's defaults, not solid and without collisions: its bodies are
// sensors that pass through each other. Also counts the allocations made per frame once the pools have filled.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "app/NodeTypes.h"
#include "core/Entity.h"
#include "core/IPhysics.h"
#include "core/ParticleEmitter.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "server/RESTClient.h"
#include "sim/NapeSim.h"
#include "support/RatioMain.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {
std::atomic<long> allocations{0};
}

// The replacement pairs below are matched (malloc with free); the compiler cannot see that across the calls.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

using Value = platform::runtime::Json::Value;
using platform::runtime::Json;

constexpr int GAME = 5;
constexpr int SOURCE = 1;
constexpr int PARTICLE = 2;
constexpr int EMITTING_LEVEL = 31;
constexpr int PLAIN_LEVEL = 32;
constexpr int FRAMES = 600;
constexpr int LIFETIME = 100;
constexpr int FORCE = 20000;

// A trigger firing 1 on output 0 every time its entity thinks.
class EveryFrame : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "EveryFrame";
        initNode(host, data, 0, 1);
        isTrigger = true;
        set_active(true);
    }
    void trigger(const logic::EntityPtr& entity, double) override { evaluateOutputs(entity, 1, 0); }
};

// A trigger that, every time its entity thinks, turns a direction by 137 degrees (output 0) and then fires 1
// (output 1): wired to an emitter's angle and emit inputs, it throws each particle another way, so that the
// live particles spread out instead of piling up on one spot.
class TurnAndFire : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "TurnAndFire";
        initNode(host, data, 0, 2);
        isTrigger = true;
        set_active(true);
    }
    void trigger(const logic::EntityPtr& entity, double) override
    {
        _angle = (_angle + 137) % 360;
        evaluateOutputs(entity, _angle, 0);
        evaluateOutputs(entity, 1, 1);
    }

private:
    int _angle = 0;
};

Value nodeRecord(const std::string& type, const std::string& id, int in, int out, Value keys = Value::object())
{
    Value n = {{"behaviorType", type}, {"id", id},          {"x", 0}, {"y", 0}, {"group", ""},
               {"inputCount", in},     {"outputCount", out}};
    for (const auto& [k, v] : keys.items()) n[k] = v;
    return n;
}

Value graphOf(Value nodes, Value links)
{
    return {{"data", {{"behavior", {{"v", "2"}, {"nodes", std::move(nodes)}, {"links", std::move(links)}}}}}};
}

// The packaged game: sources emit on every frame; the particle class's own graph ticks into nothing but a
// pass-through, so a particle thinks as a plain entity of its class does.
struct Setting {
    Setting()
    {
        if (!std::getenv("QUARVEL_BENCH_LOG")) platform::runtime::Log::setSink([](const std::string&) {});
        // Nothing here reads SDL's quit event: leave SIGINT and SIGTERM their default effect.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        app = platform::app::Application::createHeadless(640, 384);
        const std::string base = "http://service.test";
        package.file(app::Config::FILE, servicetest::configText(base));
        package.install();
        app::Config::create()->load();
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Grid::set_size(32);
        app::registerNodeTypes();
        logic::NodeRegistry::instance().registerType<EveryFrame>("bench.EveryFrame", "EveryFrame", "Bench");
        logic::NodeRegistry::instance().registerType<TurnAndFire>("bench.TurnAndFire", "TurnAndFire", "Bench");
        auto reply = [&](const std::string& controller, int id, const std::string& action, const Value& body) {
            package.reply(server::RESTClient::create(controller, id)->URL(action), Json::stringify(body));
        };
        for (int id : {SOURCE, PARTICLE}) {
            auto sprite = platform::display::BitmapData::create(32, 32, true, 0xFF336699u);
            package.image("/assets/users/10/user_0/game_5/img_asset_" + std::to_string(id) + ".png",
                          sprite->encodePNG(sprite->rect()));
        }
        reply("behavior", SOURCE, "for_entity_class",
              graphOf(Value::array({nodeRecord("bench.TurnAndFire", "t", 0, 2),
                                    nodeRecord("logic.components.Emitter", "em", 2, 1,
                                               {{"entityClassId", PARTICLE},
                                                {"maxAge", LIFETIME},
                                                {"force", FORCE},
                                                {"independent", true},
                                                {"angle", 0},
                                                {"rotate", false}})}),
                      Value::array({{{"input_id", "emi1"}, {"output_id", "to0"}},
                                    {{"input_id", "emi0"}, {"output_id", "to1"}}})));
        reply("behavior", PARTICLE, "for_entity_class",
              graphOf(Value::array({nodeRecord("bench.EveryFrame", "t", 0, 1)}), Value::array()));
        Value sources = Value::array(), plain = Value::array();
        for (int i = 0; i < 50; ++i)
            sources.push_back(Value{{"entity",
                                     {{"id", 1000 + i},
                                      {"entity_class_id", SOURCE},
                                      {"grid_pos_x", (i % 10) * 4},
                                      {"grid_pos_y", (i / 10) * 4},
                                      {"name", "s"}}}});
        for (int i = 0; i < 5000; ++i)
            plain.push_back(Value{{"entity",
                                   {{"id", 10000 + i},
                                    {"entity_class_id", PARTICLE},
                                    {"grid_pos_x", i % 100},
                                    {"grid_pos_y", i / 100},
                                    {"name", "p"}}}});
        reply("entity", EMITTING_LEVEL, "for_level", sources);
        reply("entity", PLAIN_LEVEL, "for_level", plain);
        reply(
            "game", GAME, "fetch",
            Value{{"game",
                   {{"id", GAME},
                    {"name", "Bench"},
                    {"gridSize", 32},
                    {"width", 20},
                    {"height", 12},
                    {"quarvel_version", 2},
                    {"entity_classes",
                     Value::array({{{"id", SOURCE}, {"name", "Source"}, {"behaviors_count", 1}},
                                   {{"id", PARTICLE}, {"name", "Particle"}, {"behaviors_count", 1}, {"moves", true}}})},
                    {"levels", Value::array({{{"id", EMITTING_LEVEL}, {"name", "Emitting"}, {"ordinal", 1}},
                                             {{"id", PLAIN_LEVEL}, {"name", "Plain"}, {"ordinal", 2}}})}}}});
        app::Builder::bundled = true;
        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        game::World::loadById(GAME);
    }
    // Makes the level of that index current and waits until it plays.
    void enter(size_t index)
    {
        if (world->get_currentLevel() != world->levels[index]) world->set_level(world->levels[index]);
        for (int i = 0; i < 1000; ++i) {
            auto level = world->get_currentLevel();
            if (level && level->get_loaded() && !level->nextLevel && !world->paused) return;
            app->step(25);
        }
    }
    void frame() { world->get_currentLevel()->think(0); }

    std::unique_ptr<platform::app::Application> app;
    servicetest::PackageWriter package;
    std::shared_ptr<game::World> world;
};

Setting& setting()
{
    static Setting s;
    return s;
}

void BM_EmittingEntities(benchmark::State& state)
{
    auto& s = setting();
    s.enter(0);
    // Fill every emitter's live list and the pool: past the lifetime each frame recycles a retired particle.
    // The direction comes back to its start after 360 emits, so only after that many frames and one lifetime
    // have particles flown through every cell of the level's spatial hash that the fountain reaches (a cell's
    // bucket is made on its first visit).
    for (int i = 0; i < 360 + LIFETIME; ++i) s.frame();
    long allocated = 0;
    long frames = 0;
    for (auto _ : state) {
        long before = allocations.load();
        for (int i = 0; i < FRAMES; ++i) s.frame();
        allocated += allocations.load() - before;
        frames += FRAMES;
    }
    size_t live = 0;
    for (const auto& emitter : s.world->get_currentLevel()->emitters) live += emitter->liveParticles().size();
    state.counters["live_particles"] = double(live);
    if (auto* sim = dynamic_cast<sim::NapeSim*>(s.world->get_currentLevel()->simulator.get()))
        state.counters["pairs"] = double(sim->space->interactingPairs());
    state.counters["allocations_per_frame"] = frames ? double(allocated) / double(frames) : 0;
}
BENCHMARK(BM_EmittingEntities)->Unit(benchmark::kMillisecond);

// Every plain entity gets the push of a particle of the emitter: at rest, then the emitter's force along x.
void launch(game::Level& level)
{
    for (const auto& e : level.smartObjects)
        if (e->physics) {
            e->physics->set_velocityX(0);
            e->physics->set_velocityY(0);
            e->physics->applyImpulse(FORCE, 0);
        }
}

void BM_PlainEntities(benchmark::State& state)
{
    auto& s = setting();
    s.enter(1);
    auto& level = *s.world->get_currentLevel();
    for (int i = 0; i < 10; ++i) s.frame();
    for (auto _ : state)
        for (int i = 0; i < FRAMES; ++i) {
            if (i % LIFETIME == 0) launch(level);
            s.frame();
        }
    state.counters["entities"] = double(s.world->get_currentLevel()->smartObjects.size());
}
BENCHMARK(BM_PlainEntities)->Unit(benchmark::kMillisecond);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_EmittingEntities", "BM_PlainEntities"}})

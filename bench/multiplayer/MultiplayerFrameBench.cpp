// A processed frame of a level played with three linked peers against the same frame without a multiplayer
// controller. The level holds 50 shared crates and this player's 2 heroes, all kept awake (so every body is stepped
// on both sides and every state tick sends all of them), and the 2 heroes of each peer; the classes carry the graphs
// of the multiplayer tests' game (keys, pointer and clicks on the heroes, a key into a shared value on the crates).
// This player is the host: every 0.1 s it sends the states of the crates and its heroes, every 2 s a ping, and every
// 0.1 s each peer's state of its 2 heroes arrives from the page and moves them. Without the controller the same
// entities think and step, and nothing is sent or received. Goal: at most 1.15 times the frame without the
// controller.

#include "app/Builder.h"
#include "app/Grid.h"
#include "app/NodeTypes.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/net/ExternalInterface.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Base64.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"
#include "server/ConnectionStates.h"
#include "server/HostController.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgState.h"
#include "server/RESTClientEvent.h"
#include "server/SignalServer.h"
#include "sim/NapeSim.h"
#include "support/RatioMain.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Value = platform::runtime::Json::Value;

constexpr int LEVEL_ID = 7;
constexpr int HERO = 1;
constexpr int CRATE = 2;
constexpr int IMP = 4;
constexpr int CRATES = 50;
constexpr int FRAME_MS = 33;
const std::vector<std::string> PEERS = {"u2", "u3", "u4"};

Value node(const std::string& id, const std::string& type, int inputs, int outputs, Value keys = Value::object())
{
    Value n = {{"inputCount", inputs},
               {"outputCount", outputs},
               {"behaviorType", type},
               {"x", 0},
               {"y", 0},
               {"group", "0"},
               {"id", id}};
    for (auto it = keys.begin(); it != keys.end(); ++it) n[it.key()] = it.value();
    return n;
}

Value link(const std::string& from, const std::string& to, int input)
{
    return {{"output_id", from + "o0"}, {"input_id", to + "i" + std::to_string(input)}};
}

std::shared_ptr<core::EntityClass> makeClass(game::World& world, int id, const std::string& name, int policy,
                                             Value nodes = Value::array(), Value links = Value::array())
{
    auto made =
        core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), app::Grid::LAYER_FG);
    made->set_id(id);
    made->set_name(name);
    made->set_moves(true);
    made->set_replicationPolicy(policy);
    made->set_networkEnabled(true);
    world.library.insert(made);
    Value record = {
        {"id", 1}, {"version", 1}, {"data", {{"behavior", {{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
    made->addBehaviorsFromJSON(record);
    return made;
}

struct Session {
    Session()
    {
        platform::runtime::Log::setSink([](const std::string&) {});
        app = platform::app::Application::createHeadless(640, 384);
        stage = platform::display::Stage::create(640, 384);
        app->setLoopClient(stage.get());
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::startupComplete = true;
        app::Grid::set_size(32);
        // The page takes every message the client sends, as a hosting page hands them to its transport.
        platform::net::ExternalInterface::setPage(
            [](const std::string&, const std::vector<platform::net::ExternalInterface::Value>&) {
                return platform::net::ExternalInterface::Value();
            });
        world = game::World::get_instance();
        // The frames are processed by the benchmark, not by the stage's enter-frame.
        world->removeEventListener(platform::events::Event::ENTER_FRAME, world.get(), &game::World::think);
        world->user = std::make_shared<model::User>();
        world->quarvelVersion = 2;
        stage->addChild(world);
        app::registerNodeTypes();
        classes = {makeClass(*world, IMP, "Imp", util::ReplicationPolicy::Pawn),
                   makeClass(*world, HERO, "Hero", util::ReplicationPolicy::Pawn,
                             Value::array({node("keys", "logic.triggers.Keyboard", 0, 2, {{"keyCode", 39}}),
                                           node("pointer", "logic.triggers.MouseMove", 0, 2),
                                           node("clicks", "logic.triggers.MouseClick", 0, 4),
                                           node("spawnKey", "logic.triggers.Keyboard", 0, 2, {{"keyCode", 32}}),
                                           node("spawner", "logic.components.Spawn2", 3, 1,
                                                {{"entityClassId", IMP}, {"spawnX", 160}, {"spawnY", 64}})}),
                             Value::array({link("spawnKey", "spawner", 2)})),
                   makeClass(*world, CRATE, "Crate", util::ReplicationPolicy::Shared,
                             Value::array({node("crateKeys", "logic.triggers.Keyboard", 0, 2, {{"keyCode", 83}}),
                                           node("score", "logic.multiplayer.SharedValue", 2, 1)}),
                             Value::array({link("crateKeys", "score", 1)}))};
        mpc = server::MultiplayerController::create();
        world->multiplayer = mpc;

        // The level, loaded as the level loader loads a reply: 2 heroes of this player's own, 50 crates.
        Value record = {{"id", LEVEL_ID}, {"name", "Yard"}};
        level = game::Level::create(&record);
        world->set_level(level);
        Value entities = Value::array();
        entities.push_back(entityRecord(10, HERO, 2, 2));
        entities.push_back(entityRecord(11, HERO, 4, 2));
        for (int i = 0; i < CRATES; ++i) entities.push_back(entityRecord(100 + i, CRATE, 1 + (i % 10) * 2, 4 + i / 10));
        level->loading = true;
        server::RESTClientEvent answer(server::RESTClientEvent::SUCCESS, entities);
        level->loadHandler(answer);
        level->processEntityList(game::Level::MAX_ENTITIES_PER_FRAME);
        level->reset(true);
        logic::Node::resetAll(false);
        world->play();
        // Nothing sleeps, on either side: every crate and hero is awake, so each state tick of the host sends all
        // 52 of them, and the same bodies are stepped with and without the controller.
        std::static_pointer_cast<sim::NapeSim>(level->get_simulator())->space->setSleepTime(INFINITY);

        // Connected, linked to the three peers (each shows its 2 heroes here), and the host.
        mpc->peerController = server::PeerController::create({});
        mpc->peerController->signalServer = std::make_shared<server::SignalServer>("u1");
        mpc->fsm = std::make_unique<model::FSM>(server::Connected::CLASS(), std::any(mpc.get()));
        for (const auto& peer : PEERS) mpc->peerController->onPeerConnect(peer);
        mpc->peerController->hostController->elect();
        if (!mpc->peerController->hostController->get_isHost() || level->entities.size() != 2 + CRATES + 6) {
            std::fprintf(stderr, "the benchmark's session did not come together\n");
            std::abort();
        }
        // What each peer sends every 0.1 s: the state of its two heroes, which step between two places of their
        // own, clear of the others', so that each applied state moves them.
        platform::serial::ObjectIds ids;
        for (int step = 0; step < 2; ++step)
            for (size_t i = 0; i < PEERS.size(); ++i) {
                auto state = server::PeerMsgState::create(500, ids);
                int x = 300 + static_cast<int>(i) * 64 + step * 8;
                state.appendEntry(10, x, 40, 0, 0, 0);
                state.appendEntry(11, x, 120, 0, 0, 0);
                auto msg = server::PeerMsg::create(server::PeerMsg::ENTITY_STATE, LEVEL_ID, ids);
                msg.data = platform::serial::Serializer(ids).serialize(state);
                auto bytes = platform::serial::Serializer(ids).serialize(msg);
                texts.push_back(platform::runtime::Base64::encode(std::string(bytes.begin(), bytes.end())));
            }
        // The peers' heroes are made where this player's stand; a first round of their states puts them in their
        // own places, so that neither side steps overlapping bodies.
        for (int i = 0; i < 6; ++i) frame(true);
    }

    static Value entityRecord(int id, int cls, int gx, int gy)
    {
        return Value{{"entity", {{"id", id}, {"entity_class_id", cls}, {"grid_pos_x", gx}, {"grid_pos_y", gy}}}};
    }

    // One processed frame, with or without the controller.
    void frame(bool multiplayer)
    {
        world->multiplayer = multiplayer ? mpc : nullptr;
        platform::app::Clock::advanceManual(FRAME_MS);
        if (multiplayer && ++counter % 3 == 0) {
            size_t step = (counter / 3) % 2 * PEERS.size();
            for (size_t i = 0; i < PEERS.size(); ++i) mpc->peerController->onPeerMsg(texts[step + i], PEERS[i]);
        }
        platform::events::Event enterFrame(platform::events::Event::ENTER_FRAME);
        world->think(enterFrame);
    }

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<game::World> world;
    std::vector<std::shared_ptr<core::EntityClass>> classes;
    std::shared_ptr<server::MultiplayerController> mpc;
    game::LevelPtr level;
    std::vector<std::string> texts;
    int counter = 0;
};

Session& session()
{
    static Session one;
    return one;
}

void BM_FrameWithThreePeers(benchmark::State& bench)
{
    auto& s = session();
    for (auto _ : bench) s.frame(true);
}
BENCHMARK(BM_FrameWithThreePeers);

void BM_FrameWithoutController(benchmark::State& bench)
{
    auto& s = session();
    for (auto _ : bench) s.frame(false);
}

BENCHMARK(BM_FrameWithoutController);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_FrameWithThreePeers", "BM_FrameWithoutController"}})

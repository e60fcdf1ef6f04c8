#include "FuzzEntries.h"
#include "app/Grid.h"
#include "components/Component.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/IPhysics.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Base64.h"
#include "platform/runtime/Json.h"
#include "platform/serial/ObjectIds.h"
#include "server/HostController.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/RESTClientEvent.h"
#include "server/ReceivedPeerMsg.h"
#include "server/SignalServer.h"
#include "ui/KeyHandler.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fuzzentry {

namespace {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

constexpr int LEVEL_ID = 7;
constexpr int HERO = 1;
constexpr int CRATE = 2;
constexpr int ROCK = 3;
constexpr const char* LOCAL = "u5";
// The two peers in the level (u2 is the lowest id, so the host as this client believes it until a ping says
// otherwise), a linked peer that never entered the level, and the local id itself.
const char* const SENDERS[] = {"u2", "u3", "u7", LOCAL};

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

std::shared_ptr<core::EntityClass> makeClass(int id, const std::string& name, int policy, Value nodes, Value links)
{
    auto made =
        core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), app::Grid::LAYER_FG);
    made->set_id(id);
    made->set_name(name);
    made->set_moves(true);
    made->set_replicationPolicy(policy);
    made->set_networkEnabled(true);
    Value record = {
        {"id", 1}, {"version", 1}, {"data", {{"behavior", {{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
    made->addBehaviorsFromJSON(record);
    return made;
}

// Where each entity of the level is, by the entity.
std::map<const core::IEntity*, math::Vector2D> places(const game::Level& level)
{
    std::map<const core::IEntity*, math::Vector2D> out;
    for (const auto& [key, e] : level.entities)
        if (e && e->physics) out[e.get()] = e->physics->get_pos();
    return out;
}

// A broken invariant: said on stderr (the log may be silenced), then the program stops.
[[noreturn]] void broken(const std::string& what)
{
    std::fprintf(stderr, "peer message entry: %s\n", what.c_str());
    std::abort();
}

bool moved(const math::Vector2D& a, const math::Vector2D& b)
{
    return std::fabs(a.x - b.x) > 1e-9 || std::fabs(a.y - b.y) > 1e-9;
}

} // namespace

size_t receivePeerMessages(std::string_view bytes)
{
    ensureSetting(true);
    auto world = game::World::get_instance();
    game::World::frame = 1000;
    // A game of the current service version: the loader marks the placed heroes as this player's own.
    const int version = world->quarvelVersion;
    world->quarvelVersion = 2;
    platform::serial::ObjectIds ids;
    auto mpc = server::MultiplayerController::create(ids);
    world->multiplayer = mpc;

    // A hero (a player class: its keys, pointer and clicks are replicated), a crate (shared, with a shared
    // value) and a rock (networked, never replicated).
    std::vector<std::shared_ptr<core::EntityClass>> classes = {
        makeClass(HERO, "Hero", util::ReplicationPolicy::Pawn,
                  Value::array({node("keys", "logic.triggers.Keyboard", 0, 2, {{"keyCode", 39}}),
                                node("pointer", "logic.triggers.MouseMove", 0, 2),
                                node("clicks", "logic.triggers.MouseClick", 0, 4)}),
                  Value::array()),
        makeClass(CRATE, "Crate", util::ReplicationPolicy::Shared,
                  Value::array({node("keys", "logic.triggers.Keyboard", 0, 2, {{"keyCode", 83}}),
                                node("score", "logic.multiplayer.SharedValue", 2, 1)}),
                  Value::array({link("keys", "score", 1)})),
        makeClass(ROCK, "Rock", util::ReplicationPolicy::None, Value::array(), Value::array())};
    for (const auto& c : classes) world->library.insert(c);

    // Level 7 with two heroes of this player's own, the crate and the rock, loaded as the level loader does.
    app::Grid::set_size(32);
    Value record = {{"id", LEVEL_ID}, {"name", "Yard"}};
    auto level = game::Level::create(&record);
    world->set_level(level);
    Value entities = Value::array();
    for (auto [id, cls, gx, gy] : {std::tuple{10, HERO, 2, 2}, {11, HERO, 6, 2}, {20, CRATE, 4, 6}, {30, ROCK, 8, 6}})
        entities.push_back(
            Value{{"entity", {{"id", id}, {"entity_class_id", cls}, {"grid_pos_x", gx}, {"grid_pos_y", gy}}}});
    level->loading = true;
    server::RESTClientEvent answer(server::RESTClientEvent::SUCCESS, entities);
    level->loadHandler(answer);
    level->processEntityList(game::Level::MAX_ENTITIES_PER_FRAME);
    level->reset(true);

    // Linked to u2 and u3, both in the level with their two heroes each.
    mpc->peerController = server::PeerController::create({}, ids);
    mpc->peerController->signalServer = std::make_shared<server::SignalServer>(LOCAL);
    std::weak_ptr<server::MultiplayerController> weak = mpc;
    mpc->peerController->peerMsgHandler = [weak](const server::ReceivedPeerMsg& msg, const std::string& from) {
        if (auto self = weak.lock()) self->recieve(msg, from);
    };
    for (const char* peer : {"u2", "u3"}) {
        mpc->jitterBuffers.emplace(
            peer, server::MultiplayerController::StateRing(server::MultiplayerController::JITTER_SLOTS));
        mpc->playerJoinedLevel(peer);
    }
    if (level->entities.size() != 8)
        broken("the level holds " + std::to_string(level->entities.size()) + " entities before any message, not 8");

    // The input is a run of messages, each a head byte, a 16-bit little-endian length and that many bytes (fewer
    // at the end). The head's low two bits name the sender; with bit 2 set the bytes are an envelope, handed
    // over as its Base64 text, otherwise they are the text itself. After each the controller's state tick runs,
    // so accepted states are applied.
    size_t at = 0;
    while (at + 3 <= bytes.size()) {
        const auto head = static_cast<unsigned char>(bytes[at]);
        size_t length = static_cast<unsigned char>(bytes[at + 1]) | static_cast<size_t>(bytes[at + 2] & 0xFF) << 8;
        at += 3;
        std::string_view body = bytes.substr(at, std::min(length, bytes.size() - at));
        at += body.size();
        const std::string from = SENDERS[head & 3];
        std::string text = head & 4 ? platform::runtime::Base64::encode(body) : std::string(body);
        auto before = places(*level);
        std::map<std::string, bool> queued;
        mpc->peerController->onPeerMsg(text, from);
        for (const auto& [peer, ring] : mpc->jitterBuffers) queued[peer] = ring.get_len() > 0;
        ++game::World::frame;
        mpc->stateAccumulator = server::HostController::STATE_DELAY_SECONDS;
        mpc->think();

        // Nothing a sender does not own moves: this player's own pawns and the rock never, a peer's pawn only
        // when a state of that peer was waiting, the crate only when some peer's state was.
        bool anyQueued = false;
        for (const auto& [peer, waiting] : queued) anyQueued = anyQueued || waiting;
        for (const auto& [key, e] : level->entities) {
            if (!e || !e->physics) continue;
            auto was = before.find(e.get());
            if (was == before.end() || !moved(was->second, e->physics->get_pos())) continue;
            auto* cls = e->get_entityClass();
            int policy = cls ? cls->get_replicationPolicy() : -1;
            if (e->isMine || policy == util::ReplicationPolicy::None) broken("moved: " + e->toString());
            if (policy == util::ReplicationPolicy::Shared && !anyQueued)
                broken("moved without a state: " + e->toString());
            if (policy == util::ReplicationPolicy::Pawn && !queued[e->peerController.value_or("")])
                broken("moved without a state of its owner: " + e->toString());
        }
        // However many spawns arrive, no sender has more pawns here than its two and the cap.
        std::map<std::string, size_t> pawnsOf;
        for (const auto& [key, e] : level->entities)
            if (e && e->peerController) ++pawnsOf[*e->peerController];
        for (const auto& [peer, count] : pawnsOf)
            if (count > 2 + server::MultiplayerController::MAX_PEER_RUNTIME_PAWNS)
                broken(peer + " has " + std::to_string(count) + " pawns here");
    }
    size_t held = level->entities.size();
    // As the next frame would: the widgets queued for drawing (the debug overlay's peer labels) are drawn and let
    // go of.
    components::Component::drawAll();

    world->set_level(nullptr);
    world->multiplayer = nullptr;
    mpc.reset();
    world->library.removeAll();
    for (const auto& c : classes) {
        c->cleanup();
        c->releaseName();
    }
    logic::Node::cleanupAll();
    ui::KeyHandler::remoteKeyStates.clear();
    world->quarvelVersion = version;
    return held;
}

} // namespace fuzzentry

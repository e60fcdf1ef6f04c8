#pragma once
// Two to four clients of one game in one process, each with its own client context (world, levels, classes,
// physics, network registry, keyboard tables, counters, page bridge), meeting through the stand-in page and
// fetching their connection information through the real REST client from the loopback service.
//
// The game: a Pawn class "Hero" (moving body; a Keyboard on the right arrow, a MouseMove and a MouseClick,
// each into a recorder, and a Keyboard on space into a Spawn of an "Imp", a Pawn class of its own, at (160, 64)) and a
// Shared class "Crate"
// (moving body; a Keyboard on "S" adds 1 to a Shared Block, which feeds a recorder). Its level 7 places two heroes (10
// and 11), one crate (20) and a rock (30, of a networked class that is never replicated); its level 8 one hero (40).
//
// Each world is stepped by the test with its client's context current (its enter-frame listener is taken off
// the broadcast, which would step every world under one context).

#include "ClientStatics.h"
#include "PageStandIn.h"
#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/components/ComponentNodes.h"
#include "logic/multiplayer/MultiplayerNodes.h"
#include "logic/triggers/MouseClick.h"
#include "logic/triggers/TriggerNodes.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/net/ExternalInterface.h"
#include "platform/net/HttpWorker.h"
#include "platform/runtime/Json.h"
#include "server/HostController.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/RESTClient.h"
#include "server/SignalServer.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"
#include "ui/KeyHandler.h"
#include "util/ClientContext.h"
#include "util/NetworkDebugDraw.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mptest {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// One value a recorder received on one client.
struct Hit {
    int client; // the client's user id
    int entityId;
    int input;
    int value;
    bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Hit& h)
{
    return os << "{client " << h.client << ", entity " << h.entityId << ", input " << h.input << ", value " << h.value
              << "}";
}

// Records every value on its four inputs, with the user id of the client it runs in.
class Recorder : public logic::Node {
public:
    inline static const std::string TYPE = "test.MpRecorder";
    static inline std::map<std::string, std::vector<Hit>> hits;
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Recorder";
        initNode(host, data, 4, 0);
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        hits[get_id()].push_back({model::User::id, entity ? entity->get_id() : 0, inputIndex, value});
    }
};

struct Client {
    util::ClientContext context;
    int page = -1;
    int userId = 0;
    std::shared_ptr<game::World> world;
    std::shared_ptr<server::MultiplayerController> mpc;
    std::vector<std::shared_ptr<core::EntityClass>> classes;
    bool stepped = true;
};

class MultiClientTest : public ::testing::Test {
protected:
    static constexpr int HERO = 1;
    static constexpr int CRATE = 2;
    static constexpr int ROCK = 3;
    static constexpr int IMP = 4;
    static constexpr int LEVEL = 7;
    static constexpr int LEVEL2 = 8;
    static constexpr int RIGHT_KEY = 39;
    static constexpr int S_KEY = 83;
    static constexpr int SPACE_KEY = 32;
    // A frame every 33 ms, as the program processes them on a 60 Hz stage.
    static constexpr int TICK_MS = 33;

    void SetUp() override
    {
        nettest::bindClientStatics();
        logic::triggers::registerTriggerNodes();
        logic::multiplayer::registerMultiplayerNodes();
        logic::components::registerComponentNodes();
        if (!logic::NodeRegistry::instance().has(Recorder::TYPE))
            logic::NodeRegistry::instance().registerType<Recorder>(Recorder::TYPE, "Recorder", "Tests");
        Recorder::hits.clear();
        app = platform::app::Application::createHeadless(320, 240);
        ASSERT_NE(app, nullptr);
        stage = platform::display::Stage::create(320, 240);
        app->setLoopClient(stage.get());
        keyHandler = ui::KeyHandler::create(*stage);
        app::Builder::playOnly = true;
        app::Builder::live = false;
        app::Builder::startupComplete = true;
        app::Grid::set_size(32);
        package.file(app::Config::FILE, servicetest::configText(stand.baseURL()));
        package.install();
        app::Config::create()->load();
        app::Builder::bundled = true;
        Value records = Value::array();
        for (auto [id, cls, gx, gy] :
             {std::tuple{10, HERO, 2, 2}, {11, HERO, 6, 2}, {20, CRATE, 4, 6}, {30, ROCK, 8, 6}})
            records.push_back(Value{{"entity",
                                     {{"id", id},
                                      {"entity_class_id", cls},
                                      {"grid_pos_x", gx},
                                      {"grid_pos_y", gy},
                                      {"name", "e" + std::to_string(id)}}}});
        levelRecords = Json::stringify(records);
        level2Records = Json::stringify(Value::array(
            {Value{{"entity",
                    {{"id", 40}, {"entity_class_id", HERO}, {"grid_pos_x", 3}, {"grid_pos_y", 3}, {"name", "e40"}}}}}));
        Value relay = Value{{"url", "turn:relay.example"}, {"username", "relay-user"}, {"credential", "relay-secret"}};
        Value servers = Value::object();
        servers["iceServers"] = Value::array({relay});
        Value info = Value::object();
        info["signal_token"] = "signal-token-xyz";
        info["signal_host"] = "signal.example";
        info["turn_hosts"] = Value{{"v", servers}};
        stand.setRtcInfo(info);
    }

    void TearDown() override
    {
        for (auto& c : clients) {
            c->context.makeCurrent();
            if (c->world) c->world->multiplayer = nullptr;
            c->mpc.reset();
            game::World::releaseInstance();
            c->world.reset();
            c->classes.clear();
            game::World::restClient = nullptr;
            game::World::pngClient = nullptr;
            game::Level::globals = game::Level::Globals();
            logic::Node::cleanupAll();
            ui::KeyHandler::resetAll();
            logic::triggers::MouseClick::resetShared();
            util::NetworkRegistry::swapInstance(nullptr);
            util::NetworkDebugDraw::exchangeInstance(nullptr);
            platform::net::ExternalInterface::reset();
        }
        util::ClientContext::leaveAll();
        servicetest::stepUntil(*app, [] { return platform::net::HttpWorker::instance().activeTransfers() == 0; });
        clients.clear();
        Recorder::hits.clear();
        app::Builder::bundled = false;
        app::Builder::playOnly = false;
        app::Builder::startupComplete = false;
        app::Config::reset();
        keyHandler.reset();
        stage.reset();
        app.reset();
    }

    static Value node(const std::string& id, const std::string& type, int inputs, int outputs, Value keys = {},
                      int x = 0, int y = 0)
    {
        Value n = {{"inputCount", inputs},
                   {"outputCount", outputs},
                   {"behaviorType", type},
                   {"x", x},
                   {"y", y},
                   {"group", "0"},
                   {"id", id}};
        if (keys.is_object())
            for (auto it = keys.begin(); it != keys.end(); ++it) n[it.key()] = it.value();
        return n;
    }
    static Value link(const std::string& fromNode, int output, const std::string& toNode, int input)
    {
        return {{"output_id", fromNode + "o" + std::to_string(output)},
                {"input_id", toNode + "i" + std::to_string(input)}};
    }

    std::shared_ptr<core::EntityClass> makeClass(game::World& world, int id, const std::string& name, int policy,
                                                 const Value& nodes, const Value& links)
    {
        auto c = core::EntityClass::create(platform::display::BitmapData::create(32, 32, false, 0xFF3366CC),
                                           app::Grid::LAYER_FG);
        c->set_id(id);
        c->set_name(name);
        c->set_moves(true);
        c->set_replicationPolicy(policy);
        c->set_networkEnabled(true);
        world.library.insert(c);
        Value record = {
            {"id", 1}, {"version", 1}, {"data", {{"behavior", {{"v", "2"}, {"nodes", nodes}, {"links", links}}}}}};
        c->addBehaviorsFromJSON(record);
        return c;
    }

    // A new client of user `userId`: its world with the game's classes, a multiplayer controller and level 7
    // loaded. Its context stays current.
    Client& addClient(int userId)
    {
        auto owned = std::make_unique<Client>();
        Client& c = *owned;
        clients.push_back(std::move(owned));
        c.userId = userId;
        c.context.makeCurrent();
        app::Builder::mode = app::Builder::PLAY_MODE;
        model::User::id = userId;
        c.world = game::World::get_instance();
        c.world->removeEventListener(platform::events::Event::ENTER_FRAME, c.world.get(), &game::World::think);
        c.world->user = std::make_shared<model::User>();
        c.world->user->authToken =
            stand.addUser("player" + std::to_string(userId), std::to_string(userId) + "@example.com", "pa55-Secret!")
                .token;
        c.world->quarvelVersion = 2;
        // The request names the user's token, so each player has its own packaged reply.
        package.reply(server::RESTClient::create("entity", LEVEL)->URL("for_level"), levelRecords);
        package.reply(server::RESTClient::create("entity", LEVEL2)->URL("for_level"), level2Records);
        c.world->set_viewWidth(320);
        c.world->set_viewHeight(240);
        stage->addChild(c.world);
        c.world->setX(0);
        c.world->setY(0);
        c.page = page.attach(c.context);
        c.classes.push_back(
            makeClass(*c.world, HERO, "Hero", util::ReplicationPolicy::Pawn,
                      Value::array({node("keys", "logic.triggers.Keyboard", 0, 2, {{"keyCode", RIGHT_KEY}}),
                                    node("pointer", "logic.triggers.MouseMove", 0, 2, {}, 0, 40),
                                    node("clicks", "logic.triggers.MouseClick", 0, 4, {}, 0, 80),
                                    node("heroKeys", Recorder::TYPE, 4, 0, {}, 300, 0),
                                    node("heroPointer", Recorder::TYPE, 4, 0, {}, 300, 40),
                                    node("heroClicks", Recorder::TYPE, 4, 0, {}, 300, 80),
                                    node("spawnKey", "logic.triggers.Keyboard", 0, 2, {{"keyCode", SPACE_KEY}}, 0, 120),
                                    node("spawner", "logic.components.Spawn2", 3, 1,
                                         {{"entityClassId", IMP}, {"spawnX", 160}, {"spawnY", 64}}, 150, 120)}),
                      Value::array({link("keys", 0, "heroKeys", 0), link("keys", 1, "heroKeys", 1),
                                    link("pointer", 0, "heroPointer", 0), link("pointer", 1, "heroPointer", 1),
                                    link("clicks", 0, "heroClicks", 0), link("spawnKey", 0, "spawner", 2)})));
        c.classes.push_back(
            makeClass(*c.world, CRATE, "Crate", util::ReplicationPolicy::Shared,
                      Value::array({node("crateKeys", "logic.triggers.Keyboard", 0, 2, {{"keyCode", S_KEY}}),
                                    node("score", "logic.multiplayer.SharedValue", 2, 1, {}, 150, 0),
                                    node("crateScore", Recorder::TYPE, 4, 0, {}, 300, 0)}),
                      Value::array({link("crateKeys", 0, "score", 1), link("score", 0, "crateScore", 0)})));
        c.classes.push_back(
            makeClass(*c.world, ROCK, "Rock", util::ReplicationPolicy::None, Value::array(), Value::array()));
        c.classes.push_back(
            makeClass(*c.world, IMP, "Imp", util::ReplicationPolicy::Pawn, Value::array(), Value::array()));
        c.mpc = server::MultiplayerController::create();
        c.world->multiplayer = c.mpc;
        Value level = {{"id", LEVEL}, {"name", "Yard"}, {"bg_color", 0x202020}};
        c.world->set_level(game::Level::create(&level));
        for (int i = 0; i < 100 && !(level_(c) && level_(c)->get_loaded()); ++i) thinkOne(c, 20);
        EXPECT_TRUE(level_(c) && level_(c)->get_loaded()) << "client " << userId << " never loaded its level";
        // Into play as the builder switches: the level and every node reset, the world runs.
        if (auto level = level_(c)) level->reset(true);
        logic::Node::resetAll(false);
        c.world->play();
        return c;
    }

    static game::LevelPtr level_(const Client& c) { return c.world->get_currentLevel(); }

    // The client's game goes on to another level as a Next Level node sends it (the level's nextLevel, the
    // switch delay counted down by the frames); ticks until that level has loaded.
    bool switchLevel(Client& c, int levelId)
    {
        c.context.makeCurrent();
        Value record = {{"id", levelId}, {"name", "Level " + std::to_string(levelId)}, {"bg_color", 0x202020}};
        level_(c)->nextLevel = game::Level::create(&record);
        util::ClientContext::leaveAll();
        return tickUntil([&] { return level_(c)->get_id() == levelId && level_(c)->get_loaded(); });
    }

    // Steps the clock and lets one client's world process a frame.
    void thinkOne(Client& c, int ms)
    {
        c.context.makeCurrent();
        app->step(ms);
        platform::events::Event frame(platform::events::Event::ENTER_FRAME);
        c.world->think(frame);
    }

    // One tick: the clock moves on, every stepped client's world processes a frame with its context current,
    // then the page hands over what the frame caused.
    void tick(int ms = TICK_MS)
    {
        util::ClientContext::leaveAll();
        app->step(ms);
        for (auto& c : clients) {
            if (!c->stepped) continue;
            c->context.makeCurrent();
            platform::events::Event frame(platform::events::Event::ENTER_FRAME);
            c->world->think(frame);
        }
        page.deliver();
        util::ClientContext::leaveAll();
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) tick();
    }
    template <typename Pred> bool tickUntil(Pred done, int limit = 600)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    // Connects each client in turn (its connection information fetched with its context current), then ticks
    // until every client has linked with every other and counts them in its level.
    void connectAll()
    {
        for (auto& c : clients) {
            c->context.makeCurrent();
            c->mpc->connect();
            ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return c->mpc->peerController != nullptr; }))
                << "client " << c->userId << " got no connection information";
        }
        util::ClientContext::leaveAll();
        const size_t others = clients.size() - 1;
        ASSERT_TRUE(tickUntil([&] {
            for (auto& c : clients)
                if (c->mpc->levelPeers.size() != others) return false;
            return true;
        })) << "the clients never all met";
    }

    // Runs `fn` with the client's context current.
    template <typename Fn> auto in(Client& c, Fn fn)
    {
        c.context.makeCurrent();
        struct Leave {
            ~Leave() { util::ClientContext::leaveAll(); }
        } leave;
        return fn();
    }

    std::string peerId(Client& c) { return page.peerId(c.page); }
    std::shared_ptr<core::Entity> entity(Client& c, int id)
    {
        auto level = level_(c);
        if (!level) return nullptr;
        for (const auto& [key, e] : level->entities)
            if (e && e->get_id() == id) return std::dynamic_pointer_cast<core::Entity>(e);
        return nullptr;
    }
    // The entities of a class in the client's level, ids ascending.
    std::vector<std::shared_ptr<core::Entity>> entitiesOf(Client& c, int classId)
    {
        std::vector<std::shared_ptr<core::Entity>> out;
        auto level = level_(c);
        if (!level) return out;
        for (const auto& [key, e] : level->entities)
            if (e && e->get_entityClass() && e->get_entityClass()->get_id() == classId)
                out.push_back(std::dynamic_pointer_cast<core::Entity>(e));
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->get_id() < b->get_id(); });
        return out;
    }
    // The local id that shows `remoteId` of `owner` on client `c`; 0 when none.
    int copyOf(Client& c, Client& owner, int remoteId)
    {
        auto map = c.mpc->pawnMap.find(peerId(owner));
        if (map == c.mpc->pawnMap.end()) return 0;
        auto found = map->second.find(remoteId);
        return found == map->second.end() ? 0 : found->second;
    }
    math::Vector2D positionOf(Client& c, int id)
    {
        auto e = entity(c, id);
        return e && e->physics ? e->physics->get_pos() : math::Vector2D(-1, -1);
    }
    bool isHost(Client& c) { return c.mpc->peerController && c.mpc->peerController->hostController->get_isHost(); }

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<ui::KeyHandler> keyHandler;
    servicetest::ServiceStandIn stand;
    servicetest::PackageWriter package;
    nettest::PageStandIn page;
    std::string levelRecords;
    std::string level2Records;
    std::vector<std::unique_ptr<Client>> clients;
};

} // namespace mptest

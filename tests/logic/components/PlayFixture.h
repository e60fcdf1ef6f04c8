#pragma once
// A small game played through the world: a headless application on its manual clock, an exported game whose
// package answers the game record, the classes' behaviour graphs and the levels' entity records, the entity
// package's classes and entities, the physics world and the render surface. Graphs are written with the
// helpers below; two node types of the tests' own fire into them (a trigger every frame) and record what
// reaches them.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "app/NodeTypes.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/ParticleEmitter.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/components/Ad.h"
#include "logic/components/GameCenter.h"
#include "logic/components/View.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/net/URLNavigator.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/LocalTime.h"
#include "server/RESTClient.h"
#include "support/LogCapture.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// One value that reached a Probe.
struct Seen {
    std::string tag;
    int entity;
    int value;
    int input;
    // The processed frame it arrived in.
    int frame = 0;
    bool operator==(const Seen&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << s.tag << ":e" << s.entity << "=" << s.value << "@" << s.input;
}

inline std::vector<Seen>& seen()
{
    static std::vector<Seen> list;
    return list;
}

// What a Probe does when a value reaches it, besides recording (tests read the entity here).
inline std::function<void(const logic::EntityPtr&, int value)>& onProbe()
{
    static std::function<void(const logic::EntityPtr&, int)> hook;
    return hook;
}

// Records every value it receives under its tag ("tag" in its record), on any of its four inputs.
class Probe : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Probe";
        inputNames = {"a", "b", "c", "d"};
        initNode(host, data, 4, 0);
        serializable(data, {logic::SavedKey::text<Probe>(
                               "tag", [](const Probe& n) { return std::optional<std::string>(n.tag); },
                               [](Probe& n, const std::optional<std::string>& v) { n.tag = v.value_or(""); })});
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        seen().push_back({tag, entity ? entity->get_id() : 0, value, inputIndex, game::World::frame});
        if (onProbe()) onProbe()(entity, value);
    }
    std::string tag;
};

// A trigger firing its "value" on output 0 when its entity's class polls it: from its "from"-th poll of that
// entity on (counted from 0), "count" times (-1: every poll); with "paused" set it also runs while the game is
// paused, as the mouse-click trigger does.
class Tick : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Tick";
        initNode(host, data, 0, 1);
        isTrigger = true;
        set_active(true);
        using logic::SavedKey;
        serializable(data, {SavedKey::integer<Tick>(
                                "value", [](const Tick& n) { return n.value; }, [](Tick& n, int v) { n.value = v; }),
                            SavedKey::boolean<Tick>(
                                "paused", [](const Tick& n) { return n.runWhenPaused; },
                                [](Tick& n, bool v) { n.runWhenPaused = v; }),
                            SavedKey::integer<Tick>(
                                "from", [](const Tick& n) { return n.from; }, [](Tick& n, int v) { n.from = v; }),
                            SavedKey::integer<Tick>(
                                "count", [](const Tick& n) { return n.count; }, [](Tick& n, int v) { n.count = v; })});
        if (!data || !Json::find(*data, "count")) count = -1;
        registerForReset();
    }
    void trigger(const logic::EntityPtr& entity, double) override
    {
        int poll = polls[entity->get_id()]++;
        if (poll < from || (count >= 0 && poll >= from + count)) return;
        logic::EntityPtr keep = entity;
        evaluateOutputs(keep, value, 0);
    }
    void reset(bool) override { polls.clear(); }
    int value = 1;
    int from = 0;
    int count = -1;
    std::map<int, int> polls;
};

inline void registerNodes()
{
    app::registerNodeTypes();
    auto& r = logic::NodeRegistry::instance();
    if (r.has("test.Probe")) return;
    r.registerType<Probe>("test.Probe", "Probe", "Tests");
    r.registerType<Tick>("test.Tick", "Tick", "Tests");
}

// The port counts a stored node of each type carries.
inline std::pair<int, int> portCounts(const std::string& type)
{
    static const std::map<std::string, std::pair<int, int>> counts = {{"logic.components.Spawn2", {3, 1}},
                                                                      {"logic.components.Spawn", {3, 1}},
                                                                      {"logic.components.Message", {1, 0}},
                                                                      {"logic.components.Mailbox", {0, 1}},
                                                                      {"logic.components.Destroyer", {1, 1}},
                                                                      {"logic.components.Emitter", {2, 1}},
                                                                      {"logic.components.Attachment", {2, 2}},
                                                                      {"logic.components.View", {4, 4}},
                                                                      {"logic.components.SoundEffect", {3, 3}},
                                                                      {"logic.components.Clock", {1, 4}},
                                                                      {"logic.components.Calendar", {1, 4}},
                                                                      {"logic.components.GameCenter", {2, 2}},
                                                                      {"logic.components.Ad", {3, 3}},
                                                                      {"logic.gameflow.RestartGame", {1, 1}},
                                                                      {"logic.gameflow.Pause", {2, 2}},
                                                                      {"logic.gameflow.NextLevel", {1, 1}},
                                                                      {"logic.gameflow.Link", {1, 1}},
                                                                      {"test.Probe", {4, 0}},
                                                                      {"test.Tick", {0, 1}}};
    auto found = counts.find(type);
    return found == counts.end() ? std::pair<int, int>{1, 1} : found->second;
}

// One node of a graph: its type, id, saved keys and canvas place (x, then y, decides the trigger order).
inline Value node(const std::string& type, const std::string& id, Value keys = Value::object(), double x = 0,
                  double y = 0)
{
    Value n = Value::object();
    n["behaviorType"] = type;
    n["id"] = id;
    n["x"] = x;
    n["y"] = y;
    n["group"] = "";
    auto [in, out] = portCounts(type);
    n["inputCount"] = in;
    n["outputCount"] = out;
    for (const auto& [k, v] : keys.items()) n[k] = v;
    return n;
}

// Ports get their node's id and their index: "<id>i<n>" and "<id>o<n>".
inline Value link(const std::string& from, int out, const std::string& to, int in)
{
    return Value{{"input_id", to + "i" + std::to_string(in)}, {"output_id", from + "o" + std::to_string(out)}};
}

inline Value graph(Value nodes, Value links = Value::array())
{
    return Value{{"data", {{"behavior", {{"v", "2"}, {"nodes", std::move(nodes)}, {"links", std::move(links)}}}}}};
}

// A class record of the game, with its graph (null: none).
struct ClassSpec {
    int id;
    std::string name;
    Value graph = nullptr;
    Value record = Value::object();
};

// A level record with its entities: (entity id, class id, grid x, grid y).
struct EntitySpec {
    int id;
    int classId;
    double gx;
    double gy;
};
struct LevelSpec {
    int id;
    std::string name;
    std::vector<EntitySpec> entities;
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = platform::app::Application::createHeadless(640, 384);
        ASSERT_NE(app, nullptr);
        stage = platform::display::Stage::create(640, 384);
        app->setLoopClient(stage.get());
        app::Builder::bundled = false;
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::live = false;
        app::Grid::set_size(32);
        registerNodes();
        seen().clear();
        onProbe() = nullptr;
        logic::components::View::shakeX = 0;
        logic::components::View::shakeY = 0;
        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        stage->addChild(world);
        package.file(app::Config::FILE, servicetest::configText(BASE));
        package.install();
        app::Config::create()->load();
        app::Builder::bundled = true;
    }

    void TearDown() override
    {
        onProbe() = nullptr;
        game::World::releaseInstance();
        world.reset();
        game::World::restClient = nullptr;
        game::World::pngClient = nullptr;
        game::Level::globals = game::Level::Globals();
        logic::Node::cleanupAll();
        core::ParticleEmitter::releasePool();
        platform::runtime::LocalTime::setSource(nullptr);
        platform::net::URLNavigator::setOpener(nullptr);
        app::Builder::mode = 0;
        app::Builder::live = false;
        app::Builder::bundled = false;
        app::Builder::playOnly = false;
        app::Config::reset();
        stage.reset();
        app.reset();
    }

    void reply(const std::string& controller, int id, const std::string& action, const Value& body)
    {
        auto client = server::RESTClient::create(controller, id);
        package.reply(client->URL(action), Json::stringify(body));
    }

    // Packages the game (a 640 x 384 view of 32-pixel cells), loads it through the world and plays its first
    // level once its entities are in.
    void play(const std::vector<ClassSpec>& classes, const std::vector<LevelSpec>& levels,
              const Value& gameKeys = Value::object())
    {
        Value classRecords = Value::array();
        for (const auto& c : classes) {
            Value r = c.record;
            r["id"] = c.id;
            r["name"] = c.name;
            // An opaque sprite of the class's frame size, so its visible bounds are the whole frame.
            int w = 32 * std::max(1, Json::readInt(r, "cols")), h = 32 * std::max(1, Json::readInt(r, "rows"));
            auto sprite = platform::display::BitmapData::create(w, h, true, 0xFF000000u | uint32_t(0x204060 * c.id));
            package.image("/assets/users/" + model::User::assetKey(0) + "/user_0/game_" + std::to_string(GAME_ID) +
                              "/img_asset_" + std::to_string(c.id) + ".png",
                          sprite->encodePNG(sprite->rect()));
            if (!c.graph.is_null()) {
                r["behaviors_count"] = 1;
                reply("behavior", c.id, "for_entity_class", c.graph);
            }
            classRecords.push_back(r);
        }
        Value levelRecords = Value::array();
        int ordinal = 1;
        for (const auto& l : levels) {
            levelRecords.push_back(Value{{"id", l.id}, {"name", l.name}, {"ordinal", ordinal++}});
            Value list = Value::array();
            for (const auto& e : l.entities)
                list.push_back(Value{{"entity",
                                      {{"id", e.id},
                                       {"entity_class_id", e.classId},
                                       {"grid_pos_x", e.gx},
                                       {"grid_pos_y", e.gy},
                                       {"name", "e" + std::to_string(e.id)}}}});
            reply("entity", l.id, "for_level", list);
        }
        Value record = {{"id", GAME_ID},
                        {"name", "Fixture"},
                        {"gridSize", 32},
                        {"width", 20},
                        {"height", 12},
                        {"quarvel_version", 2},
                        {"entity_classes", classRecords},
                        {"levels", levelRecords}};
        for (const auto& [k, v] : gameKeys.items()) record[k] = v;
        reply("game", GAME_ID, "fetch", Value{{"game", record}});
        game::World::loadById(GAME_ID);
        ASSERT_TRUE(waitLoaded()) << "the first level never finished loading";
    }

    // Steps frames until the current level has its entities and the world runs.
    bool waitLoaded()
    {
        for (int i = 0; i < 200; ++i) {
            auto l = level();
            if (l && l->get_loaded() && !l->nextLevel && !world->paused) return true;
            frames(1);
        }
        return false;
    }

    // Steps the clock until the world has processed n more frames.
    void frames(int n)
    {
        int target = game::World::frame + n;
        for (int guard = 0; game::World::frame < target && guard < 100 * n; ++guard) app->step(4);
    }

    game::LevelPtr level() const { return world->get_currentLevel(); }
    std::shared_ptr<core::EntityClass> cls(int id) const { return world->classById(id); }
    // The placed or spawned entity of that id in the current level's entity maps.
    std::shared_ptr<core::Entity> entity(int id) const
    {
        auto l = level();
        if (!l) return nullptr;
        for (const auto* map : {&l->entities, &l->bgEntities, &l->uiEntities})
            for (const auto& [key, e] : *map)
                if (e && e->get_id() == id) return std::dynamic_pointer_cast<core::Entity>(e);
        return nullptr;
    }
    // The entities of a class in the current level's foreground map, in insertion order.
    std::vector<std::shared_ptr<core::Entity>> entitiesOf(int classId) const
    {
        std::vector<std::shared_ptr<core::Entity>> out;
        auto l = level();
        if (!l) return out;
        for (const auto& [key, e] : l->entities)
            if (e && e->get_entityClass() && e->get_entityClass()->get_id() == classId)
                out.push_back(std::dynamic_pointer_cast<core::Entity>(e));
        return out;
    }
    // The node of that stored id in a class's graph.
    template <typename T> std::shared_ptr<T> nodeOf(int classId, const std::string& nodeId) const
    {
        auto c = cls(classId);
        if (!c || !c->behaviorComponent) return nullptr;
        for (const auto& [raw, n] : c->behaviorComponent->nodes)
            if (n->get_id() == nodeId) return std::dynamic_pointer_cast<T>(n);
        return nullptr;
    }
    // Values a Probe of that tag received, in order.
    static std::vector<int> values(const std::string& tag)
    {
        std::vector<int> out;
        for (const auto& s : seen())
            if (s.tag == tag) out.push_back(s.value);
        return out;
    }
    static std::vector<Seen> seenBy(const std::string& tag)
    {
        std::vector<Seen> out;
        for (const auto& s : seen())
            if (s.tag == tag) out.push_back(s);
        return out;
    }

    static constexpr int GAME_ID = 5;
    inline static const std::string BASE = "http://service.test";

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<game::World> world;
    servicetest::PackageWriter package;
};

} // namespace playtest

#pragma once
// The trigger tests' setting: a headless application on its manual clock with the real world, level, physics
// world, entity classes and entities of a play-only exported game; graphs are read from behaviour JSON, and a
// recording node type of the tests' own shows every value that reaches it, with the entity and the frame.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Link.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/Port.h"
#include "logic/triggers/TriggerNodes.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Json.h"
#include "server/RESTClient.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"
#include "ui/KeyHandler.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace triggertest {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// One value that reached a recorder.
struct Hit {
    int entityId;
    int input;
    int value;
    int frame;
    // The frame clock when it arrived, ms (not compared).
    int ms = 0;
    bool operator==(const Hit& o) const
    {
        return entityId == o.entityId && input == o.input && value == o.value && frame == o.frame;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Hit& h)
{
    return os << "{entity " << h.entityId << ", input " << h.input << ", value " << h.value << ", frame " << h.frame
              << "}";
}

// Records every value on any of its four inputs; "out" (output 0) repeats the value when linked.
class Recorder : public logic::Node {
public:
    inline static const std::string TYPE = "test.Recorder";
    static inline std::map<std::string, std::vector<Hit>> hits;
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Recorder";
        initNode(host, data, 4, 1);
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        hits[get_id()].push_back(
            {entity ? entity->get_id() : 0, inputIndex, value, game::World::frame, platform::app::Clock::getTimer()});
        evaluateOutputs(entity, value, 0);
    }
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic::triggers::registerTriggerNodes();
        logic::NodeRegistry::instance().registerType<Recorder>(Recorder::TYPE, "Recorder", "Tests");
        Recorder::hits.clear();
        ui::KeyHandler::resetAll();
        app = platform::app::Application::createHeadless(320, 240);
        ASSERT_NE(app, nullptr);
        stage = platform::display::Stage::create(320, 240);
        app->setLoopClient(stage.get());
        keyHandler = ui::KeyHandler::create(*stage);
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::live = false;
        app::Builder::startupComplete = true;
        app::Grid::set_size(32);
        game::World::frame = 0;
        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        world->quarvelVersion = 2;
        stage->addChild(world);
        world->setX(0);
        world->setY(0);
        // The level's background then covers the stage and takes pointer events anywhere on it.
        world->set_viewWidth(320);
        world->set_viewHeight(240);
        package.file(app::Config::FILE, servicetest::configText("http://service.test"));
        package.install();
        app::Config::create()->load();
        app::Builder::bundled = true;
    }

    void TearDown() override
    {
        game::World::releaseInstance();
        world.reset();
        classes.clear();
        game::World::restClient = nullptr;
        game::World::pngClient = nullptr;
        game::Level::globals = game::Level::Globals();
        logic::Node::cleanupAll();
        ui::KeyHandler::resetAll();
        Recorder::hits.clear();
        app::Builder::mode = 0;
        app::Builder::bundled = false;
        app::Builder::playOnly = false;
        app::Builder::startupComplete = false;
        app::Config::reset();
        keyHandler.reset();
        stage.reset();
        app.reset();
    }

    void press(SDL_Keycode sym) { stage->handleInput(testsupport::key(true, sym)); }
    void release(SDL_Keycode sym) { stage->handleInput(testsupport::key(false, sym)); }

    // A foreground class of 32x32 pixels in the library.
    std::shared_ptr<core::EntityClass> makeClass(int id, const std::string& name, uint32_t colour = 0xFF3366CC)
    {
        auto c = core::EntityClass::create(platform::display::BitmapData::create(32, 32, false, colour),
                                           app::Grid::LAYER_FG);
        c->set_id(id);
        c->set_name(name);
        world->library.insert(c);
        classes.push_back(c);
        return c;
    }

    // A node object of the behaviour JSON.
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
    static Value recorder(const std::string& id, int y = 0) { return node(id, Recorder::TYPE, 4, 1, {}, 400, y); }
    static Value link(const std::string& fromNode, int output, const std::string& toNode, int input)
    {
        return {{"output_id", fromNode + "o" + std::to_string(output)},
                {"input_id", toNode + "i" + std::to_string(input)}};
    }
    // Reads a graph into the class as the service's behaviour record brings it.
    static void addGraph(core::EntityClass& c, const std::vector<Value>& nodes, const std::vector<Value>& links)
    {
        Value n = Value::array(), l = Value::array();
        for (const auto& v : nodes) n.push_back(v);
        for (const auto& v : links) l.push_back(v);
        Value record = {{"id", 1}, {"version", 1}, {"data", {{"behavior", {{"v", "2"}, {"nodes", n}, {"links", l}}}}}};
        c.addBehaviorsFromJSON(record);
    }
    // The node of the class's graph with that id.
    template <typename T> std::shared_ptr<T> nodeOf(core::EntityClass& c, const std::string& id)
    {
        if (!c.behaviorComponent) return nullptr;
        for (const auto& [key, n] : c.behaviorComponent->nodes)
            if (n->get_id() == id) return std::dynamic_pointer_cast<T>(n);
        return nullptr;
    }

    static Value entityRecord(int id, int classId, double gx, double gy)
    {
        return Value{{"id", id},
                     {"entity_class_id", classId},
                     {"grid_pos_x", gx},
                     {"grid_pos_y", gy},
                     {"name", "e" + std::to_string(id)}};
    }
    // Makes the level with these entity records current and steps until it has loaded (its nodes reset).
    void loadLevel(int levelId, const std::vector<Value>& records)
    {
        Value list = Value::array();
        for (const auto& r : records) list.push_back(Value{{"entity", r}});
        auto client = server::RESTClient::create("entity", levelId);
        package.reply(client->URL("for_level"), Json::stringify(list));
        Value level = {{"id", levelId}, {"name", "L" + std::to_string(levelId)}, {"bg_color", 0x202020}};
        world->set_level(game::Level::create(&level));
        ASSERT_TRUE(servicetest::stepUntil(*app, [&] { return current() && current()->get_loaded(); }));
    }
    game::LevelPtr current() const { return world->get_currentLevel(); }
    std::shared_ptr<core::Entity> entity(int id) const
    {
        auto level = current();
        if (!level) return nullptr;
        for (const auto& [key, e] : level->entities)
            if (e->get_id() == id) return std::dynamic_pointer_cast<core::Entity>(e);
        for (const auto& [key, e] : level->uiEntities)
            if (e->get_id() == id) return std::dynamic_pointer_cast<core::Entity>(e);
        return nullptr;
    }
    // Steps the clock until the world has processed n more frames.
    void frames(int n)
    {
        int target = game::World::frame + n;
        for (int guard = 0; game::World::frame < target && guard < 100 * n; ++guard) app->step(4);
    }
    // The values a recorder received.
    static const std::vector<Hit>& got(const std::string& recorderId) { return Recorder::hits[recorderId]; }
    // Only the entity ids of the hits, in order.
    static std::vector<int> entitiesOf(const std::string& recorderId)
    {
        std::vector<int> ids;
        for (const auto& h : Recorder::hits[recorderId]) ids.push_back(h.entityId);
        return ids;
    }

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<ui::KeyHandler> keyHandler;
    std::shared_ptr<game::World> world;
    std::vector<std::shared_ptr<core::EntityClass>> classes;
    servicetest::PackageWriter package;
};

} // namespace triggertest

/*
 * Gives the action node tests a complete game that runs without a window or a network. SetUp
 * starts the application, registers the node types, stores the service replies and images in a
 * package and then loads the game by id. A test adds graphs with build(), sends values in with
 * signal() and moves time on with frames(). What comes out lands in one list shared by the
 * recorders, which valuesOf() filters by tag. Much of the state is global, so TearDown puts it
 * back by hand, from the nodes down to the application.
 */
#pragma once
// The action nodes' setting: a small exported game (tests/fixtures/logic/actions) loaded through the world from
// its packaged replies, with the real entity classes, entities, physics world and render surface on a headless
// application and its manual clock. Graphs are read through the class's behaviour reader; a recorder node of
// the tests' own stands behind the outputs and notes what a user would see arrive.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/IBehaviorHost.h"
#include "logic/LiveMode.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/components/PhysicsActionNodes.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Json.h"
#include "server/RESTClient.h"
#include "sim/NapePhysics.h"
#include "support/LogCapture.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"
#include "ui/Workbench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace actiontest {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// One value a recorder received.
struct Got {
    // An entity of 0 means the value came without an entity, and a tag of "?" means the recorder
    // had none.
    std::string tag;
    int value;
    int entity;
    bool operator==(const Got&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Got& g)
{
    return out << g.tag << "=" << g.value << "/e" << g.entity;
}

// Recorders are created by the node registry and hold no pointer to the test, so they share this
// one list. It outlives a test and is therefore cleared in both SetUp and TearDown.
inline std::vector<Got>& received()
{
    static std::vector<Got> list;
    return list;
}

// Notes every value that arrives, under its tag.
class Recorder : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Recorder";
        // One input and no outputs: a signal ends here, so a recorder cannot influence the graph
        // it watches.
        initNode(host, data, 1, 0);
        // The tag is declared as a saved key, which lets the graph record name the recorder.
        serializable(data, {logic::SavedKey::text<Recorder>(
                               "tag", [](const Recorder& n) { return n.get_tag(); },
                               [](Recorder& n, std::optional<std::string> v) { n.set_tag(std::move(v)); })});
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        received().push_back({get_tag().value_or("?"), value, entity ? entity->get_id() : 0});
    }
};

inline std::string fixtureText(const std::string& name)
{
    // The file is read in binary mode so its bytes arrive unchanged. A file that cannot be opened
    // gives an empty text.
    std::ifstream in(std::string(QUARVEL_FIXTURES) + "/logic/actions/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A graph record of one node with its port counts.
inline Value node(const std::string& type, const std::string& id, int inputs, int outputs,
                  Value extra = Value::object())
{
    Value n = Value::object();
    n["inputCount"] = inputs;
    n["outputCount"] = outputs;
    n["behaviorType"] = type;
    n["x"] = 0;
    n["y"] = 0;
    n["group"] = "";
    n["id"] = id;
    // The extra keys are copied last, so a test can also replace one of the values set above, such
    // as x or group.
    for (const auto& [k, v] : extra.items()) n[k] = v;
    return n;
}

inline Value recorder(const std::string& tag)
{
    // The tag doubles as the node's id, so a link to a recorder uses the name that valuesOf()
    // looks for.
    return node("test.Recorder", tag, 1, 0, Value{{"tag", tag}});
}

inline Value link(const std::string& from, int out, const std::string& to, int in = 0)
{
    // Port names are the node id, a letter for the direction and the port index: link("walk", 1,
    // "done") joins output "walko1" to input "donei0".
    return Value{{"input_id", to + "i" + std::to_string(in)}, {"output_id", from + "o" + std::to_string(out)}};
}

// Links outputs 0 .. outputs - 1 of a node to one recorder.
inline void allOutputsTo(Value& links, const std::string& from, int outputs, const std::string& to)
{
    for (int i = 0; i < outputs; ++i) links.push_back(link(from, i, to));
}

// Base class of the action node tests. A test class that overrides SetUp has to call this one
// first, because build() needs the loaded game.
class ActionGame : public ::testing::Test {
protected:
    static constexpr int GAME_ID = 7;
    static constexpr int AUTHOR = 42;
    static constexpr int LEVEL_ID = 31;

    void SetUp() override
    {
        application = platform::app::Application::createHeadless(640, 480);
        ASSERT_NE(application, nullptr);
        stage = platform::display::Stage::create(640, 480);
        application->setLoopClient(stage.get());
        app::Builder::bundled = false;
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::live = false;
        app::Grid::set_size(32);
        assets::AssetLoader::resetShared();
        logic::components::registerPhysicsActionNodes();
        auto& registry = logic::NodeRegistry::instance();
        // The registry is shared by the whole program and still knows the type when the next test
        // starts, so it is registered only once.
        if (!registry.has("test.Recorder")) registry.registerType<Recorder>("test.Recorder", "Recorder", "Tests");
        received().clear();

        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        stage->addChild(world);

        package.file(app::Config::FILE, servicetest::configText("http://service.test"));
        package.install();
        app::Config::create()->load();
        app::Builder::bundled = true;
        // The replies and images have to be in the package before loadById, which does its loading
        // inside the call.
        reply("game", GAME_ID, "fetch", fixtureText("game.json"));
        reply("entity", LEVEL_ID, "for_level", fixtureText("level.json"));
        reply("asset_image", 19, "animations_for_entity_class", fixtureText("animations.json"));
        // Ids 11 to 19 are entity classes, and each gets a sheet drawn here instead of an image
        // file kept with the tests.
        for (int id = 11; id <= 19; ++id) package.image(sheetPath(id), sheetPng(id));

        game::World::loadById(GAME_ID);
        ASSERT_NE(current(), nullptr) << "the packaged game loads inside loadById";
        // The level exists as soon as loadById returns, but it is checked for being loaded only
        // after the world has run two frames.
        frames(2);
        ASSERT_TRUE(current()->get_loaded());
    }

    void TearDown() override
    {
        // The classes are reached through the world's library, so their graphs are taken down
        // before the world is released. Library objects that cannot hold behaviours are skipped by
        // the cast.
        for (const auto& c : world->library.get_allFG()) {
            if (auto host = std::dynamic_pointer_cast<logic::IBehaviorHost>(c)) host->cleanupBehaviors();
        }
        logic::Node::cleanupAll();
        logic::LiveMode::reset();
        ui::Workbench::forgetAll();
        game::World::releaseInstance();
        // The fixture's own pointer has to go as well, or the world would live on after its
        // instance was released.
        world.reset();
        game::World::restClient = nullptr;
        game::World::pngClient = nullptr;
        game::Level::globals = game::Level::Globals();
        assets::AssetLoader::resetShared();
        app::Builder::mode = 0;
        app::Builder::live = false;
        app::Builder::bundled = false;
        app::Builder::playOnly = false;
        app::Config::reset();
        app::Grid::set_size(0);
        core::Entity::legacyOffsetX = 10;
        core::Entity::legacyOffsetY = 5;
        stage.reset();
        application.reset();
        received().clear();
    }

    static std::string sheetPath(int classId)
    {
        // The path is built from the author, game and class ids, so class 11 ends in
        // user_42/game_7/img_asset_11.png.
        return "/assets/users/" + model::User::assetKey(AUTHOR) + "/user_" + std::to_string(AUTHOR) + "/game_" +
               std::to_string(GAME_ID) + "/img_asset_" + std::to_string(classId) + ".png";
    }
    // One 32 x 32 cell per class (the animated class has five cells in a row), opaque, a colour per class.
    static std::string sheetPng(int classId)
    {
        // Class 19 gets five cells side by side, a sheet of 160 x 32, and class 14 gets two rows,
        // 32 x 64. The others are a single cell.
        const int cells = classId == 19 ? 5 : 1;
        const int rows = classId == 14 ? 2 : 1;
        // The colour is the class id times a constant. For the largest id, 19, the product still
        // fits in 24 bits, so it cannot spill into the alpha byte, which stays FF.
        auto sheet = platform::display::BitmapData::create(32 * cells, 32 * rows, true,
                                                           0xFF000000u | static_cast<uint32_t>(classId * 0x0B1D37));
        auto bytes = sheet->encodePNG({0, 0, 32.0 * cells, 32.0 * rows});
        return std::string(bytes.begin(), bytes.end());
    }
    void reply(const std::string& controller, int id, const std::string& action, const std::string& body)
    {
        // The URL comes from a real client, so a reply is filed under the address the game itself
        // will ask for.
        auto client = server::RESTClient::create(controller, id);
        package.reply(client->URL(action), body);
    }

    game::LevelPtr current() const { return world->get_currentLevel(); }
    std::shared_ptr<core::EntityClass> cls(int id) const
    {
        return std::dynamic_pointer_cast<core::EntityClass>(world->library.byId(id));
    }
    // Finds an entity of the current level by id and returns null if there is none.
    std::shared_ptr<core::Entity> entity(int id) const
    {
        for (const auto& [key, e] : current()->entities)
            if (e && e->get_id() == id) return std::dynamic_pointer_cast<core::Entity>(e);
        return nullptr;
    }
    // The id must name an entity of the level whose physics is a NapePhysics; neither step is
    // checked before it is dereferenced.
    sim::NapePhysics& nape(int id) const { return *std::dynamic_pointer_cast<sim::NapePhysics>(entity(id)->physics); }
    // The body's velocity in the body interface's units.
    math::Vector2D velocityOf(int id) const
    {
        math::Vector2D v;
        nape(id).getLinearVelocity(v);
        return v;
    }

    // Reads a graph into the class through its behaviour reader.
    void build(int classId, Value nodes, Value links = Value::array())
    {
        // The graph is wrapped the way a class record holds it, under data and behavior. Nodes
        // from an earlier build stay usable, so a test can add its own to those made in SetUp.
        Value doc = Value::object();
        doc["data"] = Value{{"behavior", Value{{"v", "2"}, {"nodes", std::move(nodes)}, {"links", std::move(links)}}}};
        cls(classId)->addBehaviorsFromJSON(doc);
    }
    // Returns a plain pointer that does not keep the node alive, or null for an unknown class, a
    // class without behaviours or an unknown id.
    logic::Node* nodeById(int classId, const std::string& id) const
    {
        auto c = cls(classId);
        if (!c || !c->behaviorComponent) return nullptr;
        for (const auto& [key, n] : c->behaviorComponent->nodes)
            if (n->get_id() == id) return key;
        return nullptr;
    }
    // A signal on a node for an entity, as a trigger's output would deliver it.
    void signal(int classId, const std::string& nodeId, int entityId, int value, int input)
    {
        auto* n = nodeById(classId, nodeId);
        ASSERT_NE(n, nullptr) << nodeId;
        // The node is held for the length of the call, so it survives even if the signal leads to
        // its removal from the graph.
        auto held = n->shared_from_this();
        // An unknown entity id reaches the node as a null entity.
        held->evaluate(entity(entityId), value, input);
    }
    // Values are in order of arrival, with those of different entities mixed together.
    std::vector<int> valuesOf(const std::string& tag) const
    {
        std::vector<int> out;
        for (const auto& g : received())
            if (g.tag == tag) out.push_back(g.value);
        return out;
    }
    // Steps the clock until the world has processed n more frames.
    void frames(int n)
    {
        // World::frame is a running count for the whole program, so the target is set relative to
        // where it stands now.
        int target = game::World::frame + n;
        // One frame may need several small steps of the clock. The guard allows 100 steps per
        // wanted frame, 200 for frames(2), so a world that has stopped ends the loop instead of
        // hanging the test.
        for (int guard = 0; game::World::frame < target && guard < 100 * n; ++guard) application->step(4);
    }

    std::unique_ptr<platform::app::Application> application;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<game::World> world;
    servicetest::PackageWriter package;
};

} // namespace actiontest

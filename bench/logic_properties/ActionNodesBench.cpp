// One processed frame's signals of 1,000 moving entities of a packaged game loaded through the world: each gets
// a Position "+x" and a Velocity "x" signal, against the same moves made by direct calls of each entity's body
// interface (read the place, move it, set the horizontal speed) in a loop. Neither side re-files the entities in
// the spatial hash: the nodes only mark them moved, and the frame's end re-files each once, as its own step does.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/NodeRegistry.h"
#include "logic/components/PhysicsActionNodes.h"
#include "model/BehaviorComponent.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "server/RESTClient.h"
#include "support/RatioMain.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// The level's entity reply is built with this many records, and both benchmarks refuse to run when
// the loaded level holds another number.
constexpr int ENTITIES = 1000;

// The game, loaded once for both benchmarks.
struct Game {
    // The order matters: the package is filled and installed before the configuration is read, and
    // the replies and the picture are in it before the world is asked for game 7.
    Game()
    {
        platform::runtime::Log::setSink([](const std::string&) {});
        application = platform::app::Application::createHeadless(320, 240);
        stage = platform::display::Stage::create(320, 240);
        application->setLoopClient(stage.get());
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::live = false;
        app::Grid::set_size(32);
        logic::components::registerPhysicsActionNodes();
        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        stage->addChild(world);
        package.file(app::Config::FILE, servicetest::configText("http://service.test"));
        package.install();
        app::Config::create()->load();
        app::Builder::bundled = true;

        // The id 11 ties the pieces together: the entity records, the picture's file name and the
        // library lookup below all use it. Gravity is off, so the class adds no fall of its own to
        // the moves.
        Value cls = {{"id", 11},      {"name", "Ball"},   {"moves", true},       {"collides", true},
                     {"solid", true}, {"gravity", false}, {"collider", "circle"}};
        Value gameRecord = {{"game",
                             {{"id", 7},
                              {"name", "Bench"},
                              {"user_id", 42},
                              {"gridSize", 32},
                              {"width", 20},
                              {"height", 15},
                              {"quarvel_version", 2},
                              {"entity_classes", Value::array({cls})},
                              {"levels", Value::array({{{"id", 31}, {"name", "Field"}, {"ordinal", 1}}})}}}};
        reply("game", 7, "fetch", gameRecord);
        Value records = Value::array();
        // Forty entities to a row, two cells apart, so a one-cell ball never starts on its
        // neighbour: i = 85 gives x = (85 % 40) * 2 = 10 and y = (85 / 40) * 2 = 4.
        for (int i = 0; i < ENTITIES; ++i)
            records.push_back(Value{{"entity",
                                     {{"id", 1000 + i},
                                      {"entity_class_id", 11},
                                      {"grid_pos_x", (i % 40) * 2},
                                      {"grid_pos_y", (i / 40) * 2},
                                      {"name", "e" + std::to_string(i)}}}});
        // Filed under 31, the id of the level in the game record, not under the game's own id.
        reply("entity", 31, "for_level", records);
        auto sheet = platform::display::BitmapData::create(32, 32, true, 0xFF336699);
        package.image("/assets/users/" + model::User::assetKey(42) + "/user_42/game_7/img_asset_11.png",
                      sheet->encodePNG({0, 0, 32, 32}));
        game::World::loadById(7);
        // Loading advances only as the clock is stepped. The wait ends once the level reports
        // itself loaded, or after 200 steps of 25 ms, 5 simulated seconds.
        for (int i = 0; i < 200 && !(world->get_currentLevel() && world->get_currentLevel()->get_loaded()); ++i)
            application->step(25);
        auto level = world->get_currentLevel();
        // Copied into a vector so that the timed loops walk a plain array, not the level's map.
        for (const auto& [key, e] : level->entities) entities.push_back(e);
        auto host = std::dynamic_pointer_cast<core::EntityClass>(world->library.byId(11));
        Value doc = Value::object();
        Value nodes = Value::array(
            {Value{{"inputCount", 4},
                   {"outputCount", 2},
                   {"behaviorType", "logic.properties.Position"},
                   {"id", "pos"},
                   {"pixelUnits", true},
                   {"resetVelocity", false}},
             Value{
                 {"inputCount", 3}, {"outputCount", 3}, {"behaviorType", "logic.properties.Physics"}, {"id", "vel"}}});
        doc["data"] = Value{{"behavior", Value{{"v", "2"}, {"nodes", nodes}, {"links", Value::array()}}}};
        // The nodes hang on the class, so one pair serves all the entities; each signal names its
        // entity as an argument. There are no links, since the benchmark calls the nodes itself.
        host->addBehaviorsFromJSON(doc);
        for (const auto& [key, n] : host->behaviorComponent->nodes) {
            if (n->get_id() == "pos") position = n;
            if (n->get_id() == "vel") velocity = n;
        }
    }
    // The address comes from the same client class that makes requests, so the stored key is not
    // spelled out by hand.
    void reply(const std::string& controller, int id, const std::string& action, const Value& body)
    {
        package.reply(server::RESTClient::create(controller, id)->URL(action), Json::stringify(body));
    }

    // Declared first and so destroyed last, after the stage it holds as a bare pointer for its
    // loop client.
    std::unique_ptr<platform::app::Application> application;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<game::World> world;
    servicetest::PackageWriter package;
    std::vector<std::shared_ptr<core::IEntity>> entities;
    logic::NodePtr position;
    logic::NodePtr velocity;
};

Game& game()
{
    // Built on the first call, which both benchmarks make before their timed loop, so loading is
    // never measured. Whichever runs second finds the entities where the first left them.
    static Game g;
    return g;
}

void BM_PositionAndVelocityNodes(benchmark::State& state)
{
    auto& g = game();
    // A node not found by its id stays null and would be dereferenced in the loop.
    if (g.entities.size() != ENTITIES || !g.position || !g.velocity) {
        state.SkipWithError("the game did not load");
        return;
    }
    int step = 1;
    for (auto _ : state) {
        for (const auto& e : g.entities) {
            // The last argument is the input's index and the one before it the value: step goes to
            // input 2 here, and 2 to input 0 below.
            g.position->evaluate(e, step, 2);
            g.velocity->evaluate(e, 2, 0);
        }
        // Moves alternate +1 and -1, so the signals shift an entity by at most one step however
        // many iterations run.
        step = -step;
    }
    // One item is one entity with both of its signals.
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

void BM_DirectBodyCalls(benchmark::State& state)
{
    auto& g = game();
    if (g.entities.size() != ENTITIES) {
        state.SkipWithError("the game did not load");
        return;
    }
    int step = 1;
    for (auto _ : state) {
        for (const auto& e : g.entities) {
            core::IPhysics& body = *e->physics;
            const math::Vector2D p = body.get_pos();
            // The height is handed back as read, so only x changes, as with the "+x" signal.
            body.moveTo(p.x + step, p.y, false);
            body.set_velocityX(2);
        }
        step = -step;
    }
    state.SetItemsProcessed(state.iterations() * ENTITIES);
}

BENCHMARK(BM_PositionAndVelocityNodes);
BENCHMARK(BM_DirectBodyCalls);

} // namespace

// These strings must match the function names registered above.
QUARVEL_BENCHMARK_RATIOS({{"BM_PositionAndVelocityNodes", "BM_DirectBodyCalls"}})

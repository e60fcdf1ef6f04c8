/*
 * Each test gets its own application and stage, while the makers, modes and lists are static and
 * outlive a test. SetUp therefore installs the makers and sets the modes before it fetches the
 * world, and TearDown clears them after releasing it. A test that loads a game calls packaged(),
 * stores answers with reply(), starts the load and steps the clock with frames() or stepUntil(). A
 * fixture built on this one calls this SetUp before its own steps and this TearDown after them.
 */
#pragma once
// The world and level tests' setting: a headless application on its manual clock with a stage holding the
// world, the fake classes, entities, physics worlds and render surfaces as the world's makers, and a package
// of service replies written for the test (an exported game answers from it inside invoke).

#include "Fakes.h"
#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "core/Entity.h"
#include "game/Level.h"
#include "game/World.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "render/IRenderSurface.h"
#include "server/RESTClient.h"
#include "sim/ISim.h"
#include "support/LogCapture.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

// Bodies and particles handed over are dropped and rays hit nothing, so a test sees only how often
// the simulation was updated, drawn, cleaned up or told to destroy physics.
class FakeSim : public platform::display::Sprite, public sim::ISim {
public:
    static inline std::vector<std::weak_ptr<FakeSim>> made;
    void addParticle(const std::shared_ptr<core::IParticle>&, bool, bool) override { }
    void addBody(const std::shared_ptr<core::IEntity>&, bool, bool) override { }
    std::shared_ptr<core::IEntity> raycast(const math::Vector2D&, const math::Vector2D&, int) override
    {
        return nullptr;
    }
    std::shared_ptr<core::IEntity> raycast2(const math::Vector2D&, const math::Vector2D&, int, int, int) override
    {
        return nullptr;
    }
    void cleanup() override { ++cleanups; }
    void destroyPhysics(core::IPhysics*) override { ++destroyed; }
    void update() override { ++updates; }
    void render() override { ++renders; }
    int cleanups = 0, destroyed = 0, updates = 0, renders = 0;
};

class FakeSurface : public platform::display::Sprite, public render::IRenderSurface {
public:
    static inline std::vector<std::weak_ptr<FakeSurface>> made;
    bool set_spriteMode(bool value) override { return spriteMode = value; }
    int getRectangleIndex(int, int, int, int) override { return -1; }
    void resize() override { ++resizes; }
    // Inserting twice leaves two entries, so a repeated insert shows up in a test.
    void insert(core::IEntity& entity, int mapType, bool) override { shown[mapType].push_back(&entity); }
    void remove(core::IEntity& entity, int mapType, bool) override
    {
        auto& list = shown[mapType];
        // Takes out every entry of the entity and keeps the order of the rest; an entity that is
        // not listed changes nothing.
        list.erase(std::remove(list.begin(), list.end(), &entity), list.end());
    }
    void render() override { ++renders; }
    void setMaskEnabled(bool enabled) override { masked = enabled; }
    void bgDirty() override { ++bgDirties; }
    void cleanup() override { ++cleanups; }
    // The level never reaches the spatial hash.
    render::SceneGraph& get_sceneGraph() override { std::abort(); }
    const std::vector<std::shared_ptr<platform::display::Sprite>>& get_spriteLayers() const override { return layers; }
    // Handed out by reference: what a caller writes goes straight into the field the test reads.
    math::Vector2D& get_scroll() override { return scroll; }
    math::Vector2D& get_bgScroll() override { return bgScroll; }
    int get_parallax() const override { return 0; }
    void set_parallax(int) override { }
    bool get_repeatBG() const override { return false; }
    void set_repeatBG(bool) override { }

    // Bare pointers by map type, which do not keep the entities alive; once an entity is destroyed
    // its pointer must not be followed.
    std::map<int, std::vector<core::IEntity*>> shown;
    std::vector<std::shared_ptr<platform::display::Sprite>> layers;
    math::Vector2D scroll, bgScroll;
    bool spriteMode = false, masked = false;
    int resizes = 0, renders = 0, bgDirties = 0, cleanups = 0;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = platform::app::Application::createHeadless(320, 240);
        // A failed assertion leaves SetUp at once and skips the test body, but TearDown still runs
        // and has to cope with members that are still null.
        ASSERT_NE(app, nullptr);
        stage = platform::display::Stage::create(320, 240);
        app->setLoopClient(stage.get());
        app::Builder::bundled = false;
        // A play-only program loads no sound list: the loads here ask the service for nothing else.
        app::Builder::playOnly = true;
        app::Builder::mode = app::Builder::PLAY_MODE;
        app::Builder::live = false;
        // The same 32 that FakeEntity::make divides by, so the fake entities' cells agree with the
        // grid.
        app::Grid::set_size(32);
        FakeClass::answerAtOnce = true;
        FakeClass::made.clear();
        FakeEntity::made.clear();
        // The given bitmap is ignored, as FakeClass::make brings its own picture.
        game::World::classFactory = [](const platform::display::BitmapDataPtr&, int layer) {
            return std::static_pointer_cast<core::IEntityClass>(FakeClass::make(layer));
        };
        game::Level::entityFactory = [](const game::Level::ClassPtr& c, int x, int y, int levelId) {
            return std::static_pointer_cast<core::IEntity>(FakeEntity::make(c, x, y, levelId));
        };
        // FakeSim has no make() of its own, so its list is filled here; the same goes for the
        // surfaces below.
        game::Level::simFactory = [] {
            auto s = std::make_shared<FakeSim>();
            FakeSim::made.push_back(s);
            return std::static_pointer_cast<sim::ISim>(s);
        };
        game::Level::surfaceFactory = [] {
            auto s = std::make_shared<FakeSurface>();
            FakeSurface::made.push_back(s);
            return std::static_pointer_cast<render::IRenderSurface>(s);
        };
        world = game::World::get_instance();
        world->user = std::make_shared<model::User>();
        stage->addChild(world);
    }

    void TearDown() override
    {
        // The world is let go first, while the makers, the stage and the application are still in
        // place.
        game::World::releaseInstance();
        world.reset();
        game::World::restClient = nullptr;
        game::World::pngClient = nullptr;
        game::World::classFactory = nullptr;
        game::Level::entityFactory = nullptr;
        game::Level::simFactory = nullptr;
        game::Level::surfaceFactory = nullptr;
        // Persistent entities are kept here, outside the world; a fresh value stops them from
        // reaching the next test.
        game::Level::globals = game::Level::Globals();
        FakeClass::made.clear();
        FakeEntity::made.clear();
        // SetUp does not clear this list or the next one, so they have to be emptied here.
        FakeSim::made.clear();
        FakeSurface::made.clear();
        // SetUp does not set these two offsets, so a test that changes them relies on this to
        // leave the next one unaffected.
        core::Entity::legacyOffsetX = 10;
        core::Entity::legacyOffsetY = 5;
        app::Builder::mode = 0;
        app::Builder::live = false;
        app::Builder::bundled = false;
        app::Builder::playOnly = false;
        app::Config::reset();
        stage.reset();
        app.reset();
    }

    // Makes the program an exported game whose package answers at `base`.
    void packaged(const std::string& base = "http://service.test")
    {
        package.file(app::Config::FILE, servicetest::configText(base));
        package.install();
        // The config has to be in the installed package before load() asks for it.
        app::Config::create()->load();
        app::Builder::bundled = true;
    }
    // Stores the reply of controller/action for a record id in the package.
    void reply(const std::string& controller, int id, const std::string& action, const JsonValue& body)
    {
        // The client builds the address from controller, id and action, so a test does not have to
        // spell it out.
        auto client = server::RESTClient::create(controller, id);
        package.reply(client->URL(action), Json::stringify(body));
    }
    // A level's entity records as the service sends them.
    static JsonValue entityList(const std::vector<JsonValue>& records)
    {
        // Starts as an array, so that no records still give an empty list rather than null.
        JsonValue list = JsonValue::array();
        for (const auto& r : records) list.push_back(JsonValue{{"entity", r}});
        return list;
    }
    // gx and gy are in cells and may be fractions: with 32-pixel cells, 3 and 4.5 stand for pixels
    // 96 and 144. The name follows from the id, 320 giving "e320".
    static JsonValue entityRecord(int id, int classId, double gx, double gy)
    {
        return JsonValue{{"id", id},
                         {"entity_class_id", classId},
                         {"grid_pos_x", gx},
                         {"grid_pos_y", gy},
                         {"name", "e" + std::to_string(id)}};
    }

    game::LevelPtr current() const { return world->get_currentLevel(); }
    // Steps the clock until the world has processed n more frames (its limiter skips enter-frames less
    // than 20 ms after the last processed one).
    void frames(int n)
    {
        // The frame counter is static and need not start at 0, so the goal is set relative to it.
        int target = game::World::frame + n;
        // The guard ends the loop when frames stop coming: for n = 3 it gives up after 300 steps
        // without reporting a failure, so a test has to check for the effect it waits for.
        for (int guard = 0; game::World::frame < target && guard < 100 * n; ++guard) app->step(4);
    }
    template <typename Pred> bool stepUntil(Pred done) { return servicetest::stepUntil(*app, done); }

    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<game::World> world;
    servicetest::PackageWriter package;
};

} // namespace gametest

#pragma once
// Marrowdune played headless from the tree the build made, the way the program starts: the controller on the
// stage opens the built-in game from the package, play-only. The stores live in a folder of the test's own and
// the random numbers are seeded, so two runs agree frame by frame.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "buildconfig/BuildConfig.h"
#include "components/Style.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/Node.h"
#include "logic/logic/Storage.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/assets/Assets.h"
#include "platform/display/Stage.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Random.h"
#include "platform/storage/SharedObject.h"
#include "support/SyntheticInput.h"
#include "ui/KeyHandler.h"
#include "util/TagRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace marrowdune {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 384;
constexpr uint64_t SEED = 240524;

class Play : public ::testing::Test {
protected:
    void SetUp() override
    {
        store =
            std::filesystem::temp_directory_path() / ("quarvel_marrowdune_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(store);
        std::filesystem::create_directories(store);
        // Stores opened by an earlier test point at its folder: this run opens its own.
        platform::storage::SharedObject::resetCache();
        platform::storage::SharedObject::setFolderOverride(store.string());
        platform::runtime::Random::seed(SEED);
        // A program run starts with no class names taken, also after a test that read classes outside a world.
        util::TagRegistry::get_instance()->eClasses = {};
        util::TagRegistry::get_instance()->animations = {};
        app = platform::app::Application::createHeadless(WIDTH, HEIGHT);
        ASSERT_NE(app, nullptr);
        stage = platform::display::Stage::create(WIDTH, HEIGHT);
        app->setLoopClient(stage.get());
        platform::assets::Assets::setRootPath(std::string(QUARVEL_PACKAGE_DIR) + "/");
    }

    void TearDown() override
    {
        using app::Builder;
        if (builder && builder->parent()) builder->parent()->removeChild(builder);
        builder.reset();
        game::World::releaseInstance();
        // A new program run starts with no class names taken.
        util::TagRegistry::get_instance()->eClasses = {};
        util::TagRegistry::get_instance()->animations = {};
        game::Level::globals = game::Level::Globals();
        logic::Node::cleanupAll();
        logic::logic::Storage::cache().clear();
        Builder::mode = 0;
        Builder::live = Builder::playOnly = Builder::bundled = Builder::embedded = Builder::startupComplete = false;
        Builder::gameId = 0;
        Builder::grid.reset();
        app::Grid::set_size(0);
        ui::KeyHandler::resetAll();
        app::Config::reset();
        assets::AssetLoader::resetShared();
        components::Style::resetToInitial();
        platform::net::ExternalInterface::reset();
        model::User::id = 0;
        app->setLoopClient(nullptr);
        stage.reset();
        app.reset();
        platform::storage::SharedObject::resetCache();
        platform::storage::SharedObject::setFolderOverride("");
        std::filesystem::remove_all(store);
    }

    // Starts the program's controller on the stage and plays until level 1 has built its entities.
    void start()
    {
        builder = app::Builder::create();
        stage->addChild(builder);
        // A file the tree lacks is asked of its (unreachable) host, which answers in real time, not in frames.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!levelLoaded() && std::chrono::steady_clock::now() < giveUp) app->step(20);
        ASSERT_TRUE(levelLoaded()) << "level 1 never loaded";
    }

    std::shared_ptr<game::World> world() const { return game::World::exists() ? game::World::get_instance() : nullptr; }
    game::LevelPtr level() const { return world() ? world()->get_currentLevel() : nullptr; }
    std::string levelName() const { return level() ? level()->name() : std::string(); }
    bool levelLoaded() const { return level() && level()->get_loaded(); }

    // Steps frames of `ms` until `done` holds, at most `limit` frames.
    bool stepUntil(const std::function<bool()>& done, int limit = 600, int ms = 20)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            app->step(ms);
        }
        return done();
    }
    void frames(int n, int ms = 20)
    {
        for (int i = 0; i < n; ++i) app->step(ms);
    }
    void key(bool down, SDL_Keycode code) { stage->handleInput(testsupport::key(down, code)); }

    // Moves on to the level after the current one, as the game's own level change does.
    void switchTo(const std::string& name)
    {
        for (const auto& candidate : world()->levels)
            if (candidate->name() == name) level()->nextLevel = candidate;
        ASSERT_TRUE(stepUntil([&] { return levelName() == name && levelLoaded(); })) << "never reached " << name;
    }

    // Entities of the current level (foreground, background and UI) of a class, by class name.
    std::vector<std::shared_ptr<core::Entity>> entitiesOf(const std::string& className) const
    {
        std::vector<std::shared_ptr<core::Entity>> out;
        if (!level()) return out;
        for (const auto* map : {&level()->entities, &level()->bgEntities, &level()->uiEntities})
            for (const auto& [key, entity] : *map) {
                auto e = std::dynamic_pointer_cast<core::Entity>(entity);
                if (e && e->get_entityClass() && e->get_entityClass()->get_name() == className) out.push_back(e);
            }
        return out;
    }
    std::shared_ptr<core::Entity> one(const std::string& className) const
    {
        auto all = entitiesOf(className);
        return all.empty() ? nullptr : all.front();
    }

    static std::string reference(const std::string& name)
    {
        return std::string(QUARVEL_FIXTURES) + "/marrowdune/" + name + ".png";
    }

    std::filesystem::path store;
    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
    std::shared_ptr<app::Builder> builder;
};

} // namespace marrowdune

/*
 * Builds one headless application, stage and world per process for the fuzz entries, and takes
 * them down again. The static holder is both the storage and the flag: ensureSetting returns at
 * once while it is filled, and releaseSetting empties it, so a later ensureSetting builds afresh.
 */
#include "FuzzEntries.h"
#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "app/NodeTypes.h"
#include "game/World.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Log.h"

#include <memory>

namespace fuzzentry {

namespace {

struct Setting {
    std::unique_ptr<platform::app::Application> app;
    std::shared_ptr<platform::display::Stage> stage;
};

std::unique_ptr<Setting>& setting()
{
    static std::unique_ptr<Setting> one;
    return one;
}

} // namespace

void ensureSetting(bool quiet)
{
    if (setting()) return;
    if (quiet) platform::runtime::Log::setSink([](const std::string&) {});
    auto made = std::make_unique<Setting>();
    made->app = platform::app::Application::createHeadless(320, 240);
    made->stage = platform::display::Stage::create(320, 240);
    // The application gets a bare pointer, so the holder has to keep the stage alive next to it.
    if (made->app) made->app->setLoopClient(made->stage.get());
    // A play-only program that is not an exported game: nothing here asks the service for anything.
    app::Builder::bundled = false;
    app::Builder::playOnly = true;
    app::Builder::mode = app::Builder::PLAY_MODE;
    app::Builder::live = false;
    app::Grid::set_size(32);
    app::registerNodeTypes();
    auto world = game::World::get_instance();
    world->user = std::make_shared<model::User>();
    made->stage->addChild(world);
    // Stored last, so an exception on the way here leaves the holder empty and the next call
    // starts over.
    setting() = std::move(made);
}

void releaseSetting()
{
    if (!setting()) return;
    game::World::releaseInstance();
    app::Builder::mode = 0;
    app::Builder::playOnly = false;
    app::Config::reset();
    setting()->stage.reset();
    setting()->app.reset();
    setting().reset();
}

} // namespace fuzzentry

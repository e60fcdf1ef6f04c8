#pragma once
// What the controller's tests share: a headless application with its stage, a package holding the test's
// configuration, a game container that records what the controller asks of it, and the controller put on the
// stage the way the document root puts it there. TearDown returns every program-wide static to its start.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "app/HomeScreen.h"
#include "app/IBuilderWorld.h"
#include "assets/AssetLoader.h"
#include "buildconfig/BuildConfig.h"
#include "components/Style.h"
#include "game/IWorld.h"
#include "logic/Node.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "platform/display/Lib.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/net/ExternalInterface.h"
#include "platform/net/HttpWorker.h"
#include "server/IMultiplayerController.h"
#include "support/LogCapture.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"
#include "ui/BehaviorWindow.h"
#include "ui/KeyHandler.h"
#include "ui/ToolTip.h"
#include "ui/Tutorial.h"
#include "ui/playgames/PlayGamesScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shelltest {

using platform::display::DisplayObjectPtr;
using platform::display::Sprite;
using platform::display::SpritePtr;

class RecordingLevel : public app::IBuilderLevel {
public:
    void reset(bool restart) override { resets.push_back(restart); }
    bool get_debug() const override { return debug; }
    void set_debug(bool value) override { debug = value; }
    SpritePtr get_uiLayer() const override { return uiLayer; }
    DisplayObjectPtr get_surfaceDisplay() const override { return surface; }

    std::vector<bool> resets;
    bool debug = false;
    SpritePtr uiLayer = Sprite::create();
    SpritePtr surface = Sprite::create();
};

// A stateful behaviour node that records the resets it is given.
class CountingNode : public logic::Node {
public:
    void reset(bool flag) override { resets.push_back(flag); }
    std::vector<bool> resets;
};

class RecordingPeers : public server::IMultiplayerController {
public:
    void sendEvent(int event, int value) override { sent.push_back({event, value}); }
    void disconnect() override { ++disconnects; }
    std::vector<std::pair<int, int>> sent;
    int disconnects = 0;
};

// A game container that records the controller's calls. A load completes at once (as a packaged game
// does) unless `holdLoads` is set; then finishLoad() completes it.
class RecordingWorld : public Sprite, public app::IBuilderWorld, public game::IWorld {
public:
    RecordingWorld()
    {
        setName("RecordingWorld");
        loadingWindow->setName("loadingWindow");
        returnWindow->setName("returnWindow");
        growl->setName("growl");
        // Somebody else's game unless a test says otherwise: no team request.
        authorId = 99;
        set_current(this);
    }

    SpritePtr get_sprite() override { return std::static_pointer_cast<Sprite>(shared_from_this()); }
    void loadById(int id) override
    {
        loads.push_back(id);
        if (!holdLoads) finishLoad();
    }
    void finishLoad()
    {
        app::Grid::set_size(gridSize);
        level = std::make_unique<RecordingLevel>();
        platform::events::Event complete(platform::events::Event::COMPLETE);
        dispatchEvent(complete);
    }
    void unload() override
    {
        ++unloads;
        level.reset();
    }
    void play() override { paused = false; }
    void pause() override { paused = true; }
    void align() override { ++aligns; }
    void screenShot(platform::display::Stage&) override { ++screenShots; }
    void showReturnWindow() override { ++returnWindowsShown; }
    std::string toJSON() const override { return "{\"gridSize\":32}"; }
    game::ILevel* get_level() const override { return nullptr; }
    app::IBuilderLevel* get_builderLevel() const override { return level.get(); }
    int get_viewWidth() const override { return viewWidth; }
    int get_viewHeight() const override { return viewHeight; }
    void set_viewWidth(int value) override { viewWidth = value; }
    void set_viewHeight(int value) override { viewHeight = value; }
    bool get_empty() const override { return empty; }
    DisplayObjectPtr get_loadingWindow() const override { return loadingWindow; }
    DisplayObjectPtr get_returnWindow() const override { return returnWindow; }
    DisplayObjectPtr get_growl() const override { return growl; }
    void set_growlMsg(const std::string& text) override { growlMsg = text; }
    int get_authorId() const override { return authorId; }
    void set_user(std::shared_ptr<model::User> value) override { user = std::move(value); }
    server::IMultiplayerController* get_multiplayer() const override { return multiplayer.get(); }

    bool holdLoads = false;
    int gridSize = 32;
    std::vector<int> loads;
    int unloads = 0, aligns = 0, screenShots = 0, returnWindowsShown = 0;
    int viewWidth = 0, viewHeight = 0;
    bool empty = false;
    std::unique_ptr<RecordingLevel> level;
    SpritePtr loadingWindow = Sprite::create();
    SpritePtr returnWindow = Sprite::create();
    SpritePtr growl = Sprite::create();
    std::string growlMsg;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = platform::app::Application::createHeadless(stageWidth, stageHeight);
        ASSERT_NE(app, nullptr);
        stage = platform::display::Stage::create(stageWidth, stageHeight);
        app->setLoopClient(stage.get());
        stage->setFullScreenHandler([](bool on) { return on; });
        world = std::make_shared<RecordingWorld>();
        app::Builder::worldFactory = [this] { return world; };
        savedGameId = buildconfig::BuildConfig::gameId;
    }

    void TearDown() override
    {
        servicetest::stepUntil(*app, [] { return platform::net::HttpWorker::instance().activeTransfers() == 0; });
        using app::Builder;
        if (builder && builder->parent()) builder->parent()->removeChild(builder);
        builder.reset();
        Builder::worldFactory = nullptr;
        logic::Node::cleanupAll();
        Builder::mode = 0;
        Builder::live = Builder::playOnly = Builder::bundled = Builder::embedded = Builder::startupComplete = false;
        Builder::gameId = 0;
        Builder::screenDensity = 1.0;
        Builder::WIDTH = 960;
        Builder::HEIGHT = 640;
        Builder::grid.reset();
        Builder::pasteCallback = nullptr;
        app::Grid::set_size(0);
        app::Grid::halfSize = 0;
        app::Grid::set_editingLayer(app::Grid::LAYER_FG);
        buildconfig::BuildConfig::gameId = savedGameId;
        ui::KeyHandler::resetAll();
        ui::BehaviorWindow::instance.reset();
        app::Config::reset();
        assets::AssetLoader::resetShared();
        components::Style::resetToInitial();
        platform::net::ExternalInterface::reset();
        auto tip = ui::ToolTip::get_tip();
        if (tip->parent()) tip->parent()->removeChild(tip);
        auto tutorial = ui::Tutorial::get_instance();
        if (tutorial->parent()) tutorial->parent()->removeChild(tutorial);
        tutorial->stopRunning();
        model::User::id = 0;
        model::User::teams = platform::runtime::Json::Value::array();
        model::User::teamCallback = nullptr;
        world.reset();
        app->setLoopClient(nullptr);
        stage.reset();
        app.reset();
    }

    // Writes the configuration (the stand-in as every host, or `base` empty for none at all) and installs
    // the package; `extra` holds further elements ("<gameId>42</gameId>").
    void writeConfig(const std::string& base, const std::string& extra = {})
    {
        package.file(app::Config::FILE, servicetest::configText(base, extra));
        package.install();
    }
    // The package with no configuration file.
    void noConfig() { package.install(); }

    // Makes the controller and puts it on the stage: its whole start runs inside.
    void start()
    {
        builder = app::Builder::create();
        stage->addChild(builder);
    }

    // A click on the home menu's button of `type` (make, mine, play), through the screen's own handler.
    void menu(const std::string& type)
    {
        platform::events::Event click("click");
        if (type == app::HomeScreen::MAKE) builder->homeScreen->makeGames(click);
        if (type == app::HomeScreen::MINE) builder->homeScreen->myGames(click);
        if (type == app::HomeScreen::PLAY) builder->homeScreen->playGames(click);
    }
    // A game chosen in the browser, as its page hands it to the screen.
    void choose(int id)
    {
        ui::playgames::LoadGameEvent chosen(id);
        builder->playScreen->loadGame(chosen);
    }

    // Starts without a game id on the stand-in (a signed-in user of it), opens game `id` from the home menu's
    // browser and returns once the first switch is done (into the editor).
    void startInEditor(servicetest::ServiceStandIn& service, int id = 77)
    {
        buildconfig::BuildConfig::gameId = 0;
        writeConfig(service.baseURL());
        start();
        ASSERT_TRUE(builder->homeScreen);
        menu(app::HomeScreen::PLAY);
        ASSERT_TRUE(builder->playScreen);
        choose(id);
        ASSERT_EQ(app::Builder::mode, app::Builder::BUILD_MODE);
    }

    // A 24 x 24 icon: a house (roof and walls) or a gear-like ring, as PNG bytes.
    static std::string iconPng(bool house)
    {
        auto shape = platform::display::Shape::create();
        auto& g = *shape->graphics();
        g.beginFill(house ? 0xE8A33D : 0x5A8FD6);
        if (house) {
            g.moveTo(12, 2);
            g.lineTo(22, 11);
            g.lineTo(2, 11);
            g.lineTo(12, 2);
            g.drawRect(5, 11, 14, 11);
        } else {
            g.drawCircle(12, 12, 10);
            g.drawCircle(12, 12, 4);
        }
        g.endFill();
        auto bitmap = platform::display::BitmapData::create(24, 24, true, 0);
        bitmap->draw(*shape);
        auto png = bitmap->encodePNG(bitmap->rect());
        return std::string(png.begin(), png.end());
    }
    static void serveIcons(servicetest::ServiceStandIn& service)
    {
        service.serveFile(app::Builder::ICON_GEAR, iconPng(false));
        service.serveFile(app::Builder::ICON_HOME, iconPng(true));
    }

    // Steps until the icon loader has finished (packaged or failed icons finish within a few frames).
    bool iconsLoaded()
    {
        return servicetest::stepUntil(*app, [this] { return builder->loader && builder->loader->complete; });
    }

    void key(unsigned code, bool down = true, bool ctrl = false)
    {
        platform::events::KeyboardEvent event(down ? platform::events::KeyboardEvent::KEY_DOWN
                                                   : platform::events::KeyboardEvent::KEY_UP,
                                              true, false, 0, code, 0, ctrl);
        stage->dispatchEvent(event);
    }

    // The controller's children above the background, by name ("world", "grid", ...).
    std::vector<std::string> children() const
    {
        std::vector<std::string> names;
        for (int i = 1; i < builder->numChildren(); ++i) names.push_back(nameOf(builder->getChildAt(i)));
        return names;
    }
    std::string nameOf(const DisplayObjectPtr& child) const
    {
        if (!child) return "null";
        if (child.get() == world.get()) return "world";
        if (child == app::Builder::grid) return "grid";
        if (child == world->growl) return "growl";
        if (child == world->returnWindow) return "returnWindow";
        if (child == world->loadingWindow) return "loadingWindow";
        if (child == ui::ToolTip::get_tip()) return "tip";
        if (child == builder->editButton) return "editButton";
        if (child == builder->homeButton) return "homeButton";
        if (child == builder->homeScreen) return "homeScreen";
        if (child == builder->playScreen) return "playScreen";
        return "other";
    }

    int stageWidth = 640;
    int stageHeight = 384;
    std::unique_ptr<platform::app::Application> app;
    platform::display::StagePtr stage;
    std::shared_ptr<RecordingWorld> world;
    std::shared_ptr<app::Builder> builder;
    servicetest::PackageWriter package;
    int savedGameId = 0;
};

} // namespace shelltest

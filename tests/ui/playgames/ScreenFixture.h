#pragma once
// What the tests of the home menu, the sign-in screen and the game browser share: a headless application on
// its manual clock with a design-size stage, the kit's theme and bitmap font, a grid cell of 32, the widget
// draw pass run on every frame (as the world's frame runs it), a current world holding the user, and the
// service stand-in as service, asset host and web host, serving the fixture icons and screenshot.

#include "app/Builder.h"
#include "app/Config.h"
#include "app/Grid.h"
#include "assets/AssetLoader.h"
#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/KitFixture.h"
#include "components/Label.h"
#include "components/Style.h"
#include "game/IWorld.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/app/Clock.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/net/HttpWorker.h"
#include "platform/tween/Actuate.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"
#include "support/service/PackageWriter.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"
#include "ui/ToolTip.h"
#include "ui/playgames/DeleteGameButton.h"
#include "ui/playgames/PlayGamesPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace screentest {

inline std::string screenFixtures()
{
    return std::string(QUARVEL_FIXTURES) + "/screens";
}

inline std::string sourceFile(const std::string& relative)
{
    return kittest::readFile(std::string(QUARVEL_FIXTURES) + "/../../" + relative);
}

class ScreenFixture : public ::testing::Test {
protected:
    static constexpr int W = 960;
    static constexpr int H = 640;

    void SetUp() override
    {
        app = platform::app::Application::createHeadless(W, H);
        ASSERT_NE(app, nullptr);
        platform::tween::Actuate::reset();
        components::Component::drawAll();
        components::Style::resetToInitial();
        components::Style::setStyle("nord-dark");
        components::Label::format.reset();
        components::BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
        ui::ToolTip::reset();
        ui::playgames::DeleteGameButton::resetShared();
        assets::AssetLoader::resetShared();
        app::Grid::set_size(32);
        app::Builder::WIDTH = W;
        app::Builder::HEIGHT = H;
        app::Builder::bundled = false;
        app::Builder::playOnly = false;

        stage = platform::display::Stage::create(W, H);
        root = platform::display::Lib::attachRoot(stage);
        app->setLoopClient(stage.get());
        drawPass = stage->addEventListener(platform::events::Event::ENTER_FRAME,
                                           [](platform::events::Event&) { components::Component::drawAll(); });

        world = std::make_unique<servicetest::TestWorld>();
        service = std::make_unique<servicetest::ServiceStandIn>(screenFixtures());
        package.file("assets/images/plug.png", sourceFile("src/ui/playgames/assets/images/plug.png"));
        package.file(app::Config::FILE, servicetest::configText(service->baseURL()));
        package.install();
        app::Config::create()->load();
        ui::playgames::PlayGamesPage::WEB_HOST = service->baseURL();
    }

    void TearDown() override
    {
        while (root && root->numChildren() > 0) root->removeChildAt(0);
        stepUntil([] { return platform::net::HttpWorker::instance().activeTransfers() == 0; });
        platform::tween::Actuate::reset();
        components::Component::drawAll();
        ui::ToolTip::reset();
        ui::playgames::DeleteGameButton::resetShared();
        assets::AssetLoader::resetShared();
        app->setLoopClient(nullptr);
        platform::display::Lib::setCurrent(nullptr);
        app::Config::reset();
        world.reset();
        service.reset();
        model::User::id = 0;
        app::Grid::set_size(0);
    }

    // Signs a stand-in user in as the start-up would have left it: the world's user holds a valid token.
    servicetest::ServiceStandIn::Account signedIn(const std::string& name = "ada")
    {
        auto account = service->addUser(name, name + "@example.org", "secret-" + name);
        world->user->authToken = account.token;
        return account;
    }

    template <typename Pred> bool stepUntil(Pred done) { return servicetest::stepUntil(*app, done); }
    // Lets every request in flight finish and its events arrive.
    void settle()
    {
        stepUntil([] { return platform::net::HttpWorker::instance().activeTransfers() == 0; });
        app->step(50);
    }

    void move(int x, int y) { stage->handleInput(testsupport::mouseMotion(x, y)); }
    void press(int x, int y)
    {
        move(x, y);
        stage->handleInput(testsupport::mouseButton(true, x, y));
    }
    void release(int x, int y)
    {
        move(x, y);
        stage->handleInput(testsupport::mouseButton(false, x, y));
    }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // Clicks the middle of a display object.
    void clickOn(const platform::display::DisplayObject& target)
    {
        auto b = target.getBounds(stage.get());
        click(int(b.x + b.width / 2), int(b.y + b.height / 2));
    }
    void type(const std::string& text) { stage->handleInput(testsupport::textInput(text)); }

    std::unique_ptr<platform::app::Application> app;
    platform::display::StagePtr stage;
    platform::display::MovieClipPtr root;
    platform::events::Connection drawPass;
    std::unique_ptr<servicetest::TestWorld> world;
    std::unique_ptr<servicetest::ServiceStandIn> service;
    servicetest::PackageWriter package;
};

} // namespace screentest

// Reference pictures of the home menu, the sign-in and registration forms over it, and a page of the user's
// games with the delete strip. Run with QUARVEL_UPDATE_GOLDEN=1 to write the current frames as references.
#include "app/AuthScreen.h"
#include "app/HomeScreen.h"
#include "components/HBox.h"
#include "components/InputText.h"
#include "components/Label.h"
#include "components/PushButton.h"
#include "platform/display/Renderer.h"
#include "platform/net/Loader.h"
#include "support/GoldenImage.h"
#include "ui/playgames/PlayGamesPage.h"
#include "ui/playgames/ScreenFixture.h"

#include <gtest/gtest.h>

using app::HomeScreen;
using servicetest::Json;

namespace {

class ScreensGoldenTest : public screentest::ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        stage->setColor(0x2E3440);
    }
    void expectFrame(const std::string& name, int w = W, int h = H)
    {
        components::Component::drawAll();
        // The loop may have drawn this very frame already; the check draws it once more.
        root->invalidate();
        testsupport::expectGolden(stage->renderer(), *stage, w, h, screentest::screenFixtures() + "/" + name);
    }
    std::shared_ptr<HomeScreen> openHome()
    {
        auto home = HomeScreen::create();
        root->addChild(home);
        return home;
    }
};

} // namespace

TEST_F(ScreensGoldenTest, HomeRow)
{
    signedIn();
    auto home = openHome();
    ASSERT_TRUE(stepUntil([&] { return home->hBox && home->hBox->visible(); }));
    app->step(2100);
    expectFrame("home-row.png");
}

TEST_F(ScreensGoldenTest, SignInFormOverTheRow)
{
    auto home = openHome();
    ASSERT_TRUE(stepUntil([&] { return home->authScreen && home->authScreen->visible(); }));
    app->step(100);
    home->updateLayout();
    expectFrame("sign-in.png");
}

TEST_F(ScreensGoldenTest, RegistrationFormWithAnError)
{
    auto home = openHome();
    ASSERT_TRUE(stepUntil([&] { return home->authScreen && home->authScreen->visible(); }));
    auto& auth = *home->authScreen;
    app->step(50);
    clickOn(*auth.switchToReg);
    auth.regUser->set_text("ada");
    auth.regEmail->set_text("ada@example.org");
    auth.regPass->set_text("Secret");
    auth.regPass->set_password(true);
    auth.regConfirm->set_text("secret");
    auth.regConfirm->set_password(true);
    clickOn(*auth.regSubmit);
    move(5, 5); // the pointer leaves the button, which drops its highlight
    app->step(100);
    home->updateLayout();
    ASSERT_EQ(auth.regError->get_text(), "Passwords do not match");
    expectFrame("registration-error.png");
}

TEST_F(ScreensGoldenTest, PageOfThreeGamesWithTheDeleteStrip)
{
    auto me = signedIn("ada");
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        Json g = Json::object();
        g["name"] = std::string(i == 0 ? "Marrow Run" : i == 1 ? "Dune Hop" : "Sand Castle");
        g["user_id"] = me.id;
        g["has_screenshot"] = i == 1;
        ids.push_back(service->addGame(g));
    }
    service->serveFile(model::User::assetPath(me.id, ids[1]) + "screenshot.png",
                       kittest::readFile(screentest::screenFixtures() + "/screenshot.png"));
    // Half size, so that the three games and the strip fit into the picture.
    auto holder = platform::display::Sprite::create();
    holder->setScaleX(0.5);
    holder->setScaleY(0.5);
    root->addChild(holder);
    auto page = ui::playgames::PlayGamesPage::create(0, true);
    holder->addChild(page);
    ASSERT_TRUE(stepUntil([&] {
        if (page->get_count() != 3 || page->deleteBtns[0]->numChildren() == 0) return false;
        auto loader = std::dynamic_pointer_cast<platform::net::Loader>(page->buttons[1]->getChildAt(0));
        return loader && loader->content();
    }));
    platform::events::MouseEvent click(platform::events::MouseEvent::CLICK);
    page->deleteBtns[2]->dispatchEvent(click);
    app->step(1100);
    expectFrame("page-three-games.png", W, 360);
}

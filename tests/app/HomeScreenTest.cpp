// The home menu: the token check and the icon loading in either order, the row's fade, its place for the
// design size, and the sign-in that brings the row in.
#include "app/HomeScreen.h"

#include "app/AuthScreen.h"
#include "components/HBox.h"
#include "components/InputText.h"
#include "components/PushButton.h"
#include "ui/IconButton.h"
#include "ui/playgames/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using app::HomeScreen;
using platform::events::Event;
using servicetest::Forced;

namespace {

// A fixture over the shared screen fixture. It attaches a new home screen to the root and polls
// two parts of it that don't exist at first, so both helpers count a null part as not shown.
class HomeScreenTest : public screentest::ScreenFixture {
protected:
    std::shared_ptr<HomeScreen> open()
    {
        auto home = HomeScreen::create();
        root->addChild(home);
        return home;
    }
    static bool rowShown(const HomeScreen& home) { return home.hBox && home.hBox->visible(); }
    static bool authShown(const HomeScreen& home) { return home.authScreen && home.authScreen->visible(); }

    // The pattern goes to both hold() and release(), so the icons are kept back and let go as one
    // group.
    static constexpr const char* ICONS = "/assets/icons/home/*";
    static constexpr const char* CHECK = "/users/get_id";
};

} // namespace

TEST_F(HomeScreenTest, TokenCheckAndIconsInEitherOrder)
{
    // ValidToken forces nothing and lets the service answer for a user it really knows. Number
    // forces status 200 with the body, Failure forces status 500.
    enum class Reply { ValidToken, Number, Failure };
    struct Case {
        const char* what;
        Reply reply;
        const char* body; // the forced reply of users/get_id
        bool menu; // the row ends up shown (else the sign-in screen)
        // For ValidToken this is only the start of the line. The user's id isn't known until the
        // case signs in, so it is appended further down.
        const char* logged;
    };
    const Case cases[] = {
        {"the user's own id", Reply::ValidToken, nullptr, true, "Current auth token OK for user: "},
        {"1.9 counts as user 1", Reply::Number, "1.9", true, "Current auth token OK for user: 1"},
        {"0", Reply::Number, "0", false, "Error - No valid auth token, need to authenticate."},
        {"a negative id", Reply::Number, "-7", false, "Error - No valid auth token, need to authenticate."},
        {"an object", Reply::Number, "{\"id\": 5}", false, "Error - No valid auth token, need to authenticate."},
        {"a failure", Reply::Failure, "{\"error\": \"down\"}", false, "Show auth"},
    };
    for (bool checkFirst : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (checkFirst ? ", check answers first" : ", icons arrive first"));
            // Forced replies and the token outlive a case. A "-7" left over from the first pass
            // would otherwise answer the valid token of the second.
            service->clearForced();
            world->user->authToken.reset();
            int userId = 0;
            // The flag prints as 1 or 0, so the two passes sign in as "u1" and "u0".
            if (c.reply == Reply::ValidToken) userId = signedIn("u" + std::to_string(checkFirst)).id;
            if (c.reply == Reply::Number) service->answer(CHECK, Forced{200, c.body});
            if (c.reply == Reply::Failure) service->answer(CHECK, Forced{500, c.body});
            // The side that should come last is held, and this must happen before open(), so that
            // its answer can't slip through first.
            service->hold(checkFirst ? ICONS : CHECK);
            testsupport::LogCapture log;

            auto home = open();
            EXPECT_EQ(home->state, HomeScreen::STATE_AUTH);
            if (checkFirst) {
                // The client going null marks the end of the check, whatever its result.
                ASSERT_TRUE(stepUntil([&] { return !home->checkLoginClient; }));
                EXPECT_EQ(home->hBox, nullptr) << "no row before the icons";
                EXPECT_FALSE(authShown(*home)) << "the sign-in screen waits for the row";
                // The result is kept in the state while there is no row to show: "1.9" has already
                // moved it to STATE_MENU, "-7" leaves it at STATE_AUTH.
                EXPECT_EQ(home->state, c.menu ? HomeScreen::STATE_MENU : HomeScreen::STATE_AUTH);
                service->release(ICONS);
            } else {
                ASSERT_TRUE(stepUntil([&] { return home->hBox != nullptr; }));
                EXPECT_FALSE(rowShown(*home)) << "the row is built hidden while the check runs";
                EXPECT_EQ(home->authScreen, nullptr);
                service->release(CHECK);
            }
            // Waiting for either screen lets a wrong outcome fail in the two comparisons below,
            // which name it, and not as a plain timeout.
            ASSERT_TRUE(stepUntil([&] { return rowShown(*home) || authShown(*home); }));
            EXPECT_EQ(rowShown(*home), c.menu);
            EXPECT_EQ(authShown(*home), !c.menu);
            EXPECT_EQ(home->checkLoginClient, nullptr);
            std::string expected = c.logged;
            if (c.reply == Reply::ValidToken) expected += std::to_string(userId);
            EXPECT_TRUE(log.contains(expected)) << expected;
            if (c.menu) {
                EXPECT_LT(home->hBox->alpha(), 0.25) << "the fade starts from 0 (a frame or two ago)";
                app->step(1000);
                double half = home->hBox->alpha();
                EXPECT_GT(half, 0.5);
                EXPECT_LT(half, 1.0) << "still fading after one second";
                // Together with the step above this makes 2100 ms, enough for the fade to reach
                // exactly 1.0. The other tests wait that long in one step.
                app->step(1100);
                EXPECT_EQ(home->hBox->alpha(), 1.0);
                // The three buttons, captions under the icons, in the row's order.
                ASSERT_EQ(home->hBox->numChildren(), 3);
                EXPECT_EQ(home->hBox->getChildAt(0), home->newBtn);
                EXPECT_EQ(home->newBtn->get_label(), "New Game");
                EXPECT_EQ(home->myBtn->get_label(), "My Games");
                EXPECT_EQ(home->playBtn->get_label(), "Play Games");
                EXPECT_EQ(home->playBtn->get_labelAlign(), ui::IconButtonAlign::LabelBottom);
                EXPECT_EQ(home->playBtn->labelOffset, 24);
                EXPECT_EQ(ui::ToolTip::textOf(*home->myBtn), "My game library");
            } else {
                EXPECT_FALSE(rowShown(*home));
                EXPECT_TRUE(home->authScreen->loginForm->visible());
            }
            // The screen leaves the root and pending work runs out before the next case changes
            // the forced replies.
            root->removeChild(home);
            settle();
        }
    }
}

TEST_F(HomeScreenTest, RowClicksBecomeTheControllersEvents)
{
    signedIn();
    auto home = open();
    ASSERT_TRUE(stepUntil([&] { return rowShown(*home); }));
    app->step(2100);
    std::vector<std::string> received;
    for (const auto& type : {HomeScreen::MAKE, HomeScreen::MINE, HomeScreen::PLAY})
        home->addEventListener(type, [&received](Event& e) {
            // The suffix puts the flags into the compared text, so the plain names expected below
            // also prove that no event bubbles or can be cancelled.
            received.push_back(e.type() + (e.bubbles() || e.cancelable() ? " (bubbling)" : ""));
        });
    for (const auto& button : {home->newBtn, home->myBtn, home->playBtn}) {
        app->step(20);
        clickOn(*button);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"make", "mine", "play"}));
}

TEST_F(HomeScreenTest, PlaceForTheDesignSizeAndAfterAResize)
{
    // Nobody is signed in, so the sign-in screen comes up. It waits for the row, so hBox is set
    // too once it shows.
    auto home = open();
    ASSERT_TRUE(stepUntil([&] { return authShown(*home); }));
    app->step(100);
    struct Size {
        int w, h;
    } sizes[] = {{960, 640}, {1280, 720}, {700, 500}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        app::Builder::WIDTH = s.w;
        app::Builder::HEIGHT = s.h;
        home->updateLayout();
        const double rowW = home->hBox->width();
        const double rowH = home->hBox->height();
        // The division is truncated before the offset is applied. With a row 310 wide and a design
        // width of 960: (960 - 310) / 2 = 325, less 24 gives 301.
        EXPECT_EQ(home->x(), std::trunc((s.w - rowW) / 2) - 24);
        EXPECT_EQ(home->y(), std::trunc((s.h - rowH) / 2) + 12);
        // The sign-in screen, at twice its size, is centred on the row.
        EXPECT_EQ(home->authScreen->scaleX(), 2);
        // The position is relative to the row and turns negative when the screen is wider.
        // Truncation then goes towards zero: -10.5 becomes -10, not -11.
        EXPECT_EQ(home->authScreen->x(), std::trunc((rowW - home->authScreen->width()) / 2));
        EXPECT_EQ(home->authScreen->y(), std::trunc((rowH - home->authScreen->height()) / 2));
    }
    // The three buttons each measure 100 wide with the kit's 5 pixel gaps.
    EXPECT_EQ(home->hBox->get_width(), 310);
}

TEST_F(HomeScreenTest, FirstPlaceOfTheSignInScreenIsAtScaleOne)
{
    service->hold(CHECK);
    auto home = open();
    ASSERT_TRUE(stepUntil([&] { return home->hBox != nullptr; }));
    service->release(CHECK);
    ASSERT_TRUE(stepUntil([&] { return authShown(*home); }));
    auto& auth = *home->authScreen;
    const double rowW = home->hBox->width();
    EXPECT_EQ(auth.scaleX(), 2);
    // Placed for its size at scale 1 (half its width now, or less while its widgets were still drawing).
    const double firstX = auth.x();
    home->updateLayout();
    EXPECT_EQ(auth.x(), std::trunc((rowW - auth.width()) / 2)) << "re-centred at its scaled size";
    // For example, with a row of 310 and a screen 200 wide at scale 1, the first x is 55. At scale
    // 2 it is 400 wide and x becomes -45.
    EXPECT_GT(firstX, auth.x()) << "the first place was computed at scale 1";
}

TEST_F(HomeScreenTest, SignInFadesTheRowIn)
{
    // The account is only registered here, not signed in, so the token check fails and the form
    // appears.
    auto account = service->addUser("grace", "grace@example.org", "hopper!");
    auto home = open();
    ASSERT_TRUE(stepUntil([&] { return authShown(*home); }));
    auto& auth = *home->authScreen;
    app->step(100);
    clickOn(*auth.loginEmail);
    // Typed keys go to the focused field, so the focus is set before typing, and the field is
    // emptied so that the typed text is all it holds.
    stage->setFocus(auth.loginEmail->get_textField().get());
    auth.loginEmail->get_textField()->setText("");
    type("grace@example.org");
    stage->setFocus(auth.loginPass->get_textField().get());
    auth.loginPass->get_textField()->setText("");
    type("hopper!");
    app->step(20);
    ASSERT_EQ(auth.loginEmail->get_text(), "grace@example.org");
    clickOn(*auth.loginSubmit);
    ASSERT_TRUE(stepUntil([&] { return rowShown(*home); }));
    EXPECT_FALSE(auth.visible());
    EXPECT_EQ(home->state, HomeScreen::STATE_MENU);
    EXPECT_LT(home->hBox->alpha(), 0.25);
    app->step(2100);
    EXPECT_EQ(home->hBox->alpha(), 1.0);
    EXPECT_EQ(model::User::id, account.id);
    // This has to be an ASSERT, because the next line dereferences the token.
    ASSERT_TRUE(world->user->authToken.has_value());
    EXPECT_EQ(service->userIdOfToken(*world->user->authToken), account.id) << "the user holds the new session";
}

TEST_F(HomeScreenTest, IconsThatAreNoPicturesAndLateAnswers)
{
    // Icons that are not pictures: the loader's stand-in picture takes their place and the row still shows.
    service->serveFile(HomeScreen::ICON_MAKE, "not a picture");
    signedIn();
    testsupport::LogCapture log;
    auto home = open();
    ASSERT_TRUE(stepUntil([&] { return rowShown(*home); }));
    ASSERT_NE(home->newBtn->icon, nullptr);
    ASSERT_NE(home->newBtn->icon->bitmapData(), nullptr);
    // The value is in ARGB order: alpha and red are FF, green and blue are 0.
    EXPECT_EQ(home->newBtn->icon->bitmapData()->getPixel32(1, 1), 0xFFFF0000u) << "the red stand-in";
    EXPECT_TRUE(log.contains("null bitmap found for tag:make"));
    root->removeChild(home);
    settle();

    // A home screen that is gone before the check and the icons answer hears nothing of them.
    service->hold(CHECK);
    service->hold(ICONS);
    {
        auto gone = open();
        // A held count of 1 shows the check was really sent before the screen is removed. Without
        // it the test could pass with no answer outstanding.
        ASSERT_TRUE(stepUntil([&] { return service->heldCount(CHECK) == 1; }));
        root->removeChild(gone);
    }
    // The first screen has already logged its own successful check, which would make the
    // expectations below fail.
    log.clear();
    service->release(CHECK);
    service->release(ICONS);
    // The released answers get time to arrive. The user is still signed in, so a living screen
    // would log the token line now.
    settle();
    EXPECT_FALSE(log.contains("Current auth token OK"));
    EXPECT_FALSE(log.contains("add buttons state:"));
}

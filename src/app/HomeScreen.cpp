/*
 * Two answers drive this screen, the icon queue's completion and the login check's result, and
 * they may arrive in either order. showMenu and showAuth store their choice in state even while
 * the row does not exist yet; addButtons builds the row once, then reads state to finish what was
 * chosen earlier. Until the row exists, the sign-in screen is kept hidden. Both choices end in
 * updateLayout, which positions the whole sprite from the row's size.
 */
#include "app/HomeScreen.h"

#include "app/AuthScreen.h"
#include "app/Builder.h"
#include "assets/AssetLoader.h"
#include "components/HBox.h"
#include "events/BuilderEvent.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Actuate.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "ui/IconButton.h"
#include "ui/ToolTip.h"

#include <cmath>
#include <limits>

namespace app {

using platform::events::Event;
using platform::events::Listener;
using server::RESTClientEvent;

std::shared_ptr<HomeScreen> HomeScreen::create()
{
    auto screen = std::make_shared<HomeScreen>();
    screen->init();
    return screen;
}

HomeScreen::~HomeScreen()
{
    // Late answers reach nobody: the check's client and the icon queue are let go.
    if (checkLoginClient) checkLoginClient->cleanup();
    if (loader) loader->cleanup();
}

void HomeScreen::init()
{
    QLOG("home screen created");
    loader = assets::AssetLoader::create();
    loader->enqueue(ICON_PLAY, PLAY);
    loader->enqueue(ICON_MINE, MINE);
    loader->enqueue(ICON_MAKE, MAKE);
    // Attached before load, so the completion cannot be missed however soon it comes.
    loader->addEventListener(assets::AssetLoader::LOAD_COMPLETE, this, &HomeScreen::addButtons);
    loader->load();
    // Set before the check answers: icons that finish first then build the row but leave it
    // hidden.
    state = STATE_AUTH;
    checkLogin();
}

// Both listeners are in place before invoke sends the request, and one of them later lets the
// client go through cleanClient.
void HomeScreen::checkLogin()
{
    checkLoginClient = server::RESTClient::create("users");
    checkLoginClient->addEventListener(RESTClientEvent::FAILURE, this, &HomeScreen::checkLoginFailed);
    checkLoginClient->addEventListener(RESTClientEvent::SUCCESS, this, &HomeScreen::checkLoginOK);
    checkLoginClient->verbose = true;
    checkLoginClient->invoke("get_id");
}

// A successful request is not yet a valid login: the answer must be a number of at least 1 after
// truncation. 42.9 gives user 42, while 0.9, text or null leave userId at 0 and lead to the
// sign-in screen.
void HomeScreen::checkLoginOK(RESTClientEvent& event)
{
    const auto& response = event.response;
    int userId = 0;
    if (response.is_number()) {
        const double value = std::trunc(response.get<double>());
        // Capped before the cast, because converting a double beyond int's range is undefined:
        // 3000000000 becomes 2147483647.
        if (value >= 1) userId = value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(value);
    }
    if (userId > 0) {
        QLOG("Current auth token OK for user: ", userId);
        showMenu();
    } else {
        QLOG("Error - No valid auth token, need to authenticate.");
        showAuth();
    }
    cleanClient();
}

// A request that fails is handled like an invalid token, so the user can still sign in.
void HomeScreen::checkLoginFailed(RESTClientEvent&)
{
    showAuth();
    cleanClient();
}

void HomeScreen::cleanClient()
{
    if (!checkLoginClient) return;
    // Moving the pointer out empties the member first, so a nested call returns at the guard
    // above, while the local keeps the client alive until both listeners are removed.
    auto client = std::move(checkLoginClient);
    client->cleanup();
    client->removeEventListener(RESTClientEvent::FAILURE, this, &HomeScreen::checkLoginFailed);
    client->removeEventListener(RESTClientEvent::SUCCESS, this, &HomeScreen::checkLoginOK);
}

std::shared_ptr<ui::IconButton> HomeScreen::makeButton(const std::string& caption, const std::string& key,
                                                       void (HomeScreen::*handler)(Event&), const std::string& tip)
{
    // The key must be one that init queued, and hBox must already exist, since the button is
    // created with it.
    auto button =
        ui::IconButton::create(hBox.get(), loader->getBitmapData(key), 0, 0, caption, Listener::method(this, handler));
    ui::ToolTip::addTip(button, tip);
    return button;
}

void HomeScreen::addButtons(Event&)
{
    QLOG("add buttons state:", state);
    // A repeated completion must not build a second row.
    if (hBox) return;
    hBox = components::HBox::create(this, 0, 0);
    hBox->setVisible(false);
    newBtn = makeButton("New Game", MAKE, &HomeScreen::makeGames, "Create a new game");
    myBtn = makeButton("My Games", MINE, &HomeScreen::myGames, "My game library");
    playBtn = makeButton("Play Games", PLAY, &HomeScreen::playGames, "Play games made by others");
    for (const auto& button : {newBtn, myBtn, playBtn}) {
        button->set_labelAlign(ui::IconButtonAlign::LabelBottom);
        button->labelOffset = 24;
    }
    // Undoes the hiding done by showAuth when it ran before the row existed.
    if (authScreen) authScreen->setVisible(state == STATE_AUTH);
    updateLayout();
    // The login check was answered before the icons came, so showMenu found no row then; this
    // second call reveals it.
    if (state == STATE_MENU) showMenu();
}

// May run twice, once before the row exists and again from addButtons, so each step on hBox is
// guarded.
void HomeScreen::showMenu()
{
    QLOG("Show menu state:", state);
    state = STATE_MENU;
    if (authScreen) authScreen->setVisible(false);
    if (hBox) {
        hBox->setVisible(true);
        // Starts the row fully transparent, so that the tween below has a range from 0 to 1 to
        // fade through.
        hBox->setAlpha(0);
    }
    updateLayout();
    if (hBox) platform::tween::Actuate::tween(hBox, 2.0, {{"alpha", 1.0}});
}

void HomeScreen::showAuth()
{
    QLOG("Show auth");
    state = STATE_AUTH;
    // Made once per home screen; afterwards it is only shown and hidden.
    if (!authScreen) {
        authScreen = AuthScreen::create();
        authScreen->addEventListener(AuthScreen::LOGIN, this, &HomeScreen::loginOK);
        addChild(authScreen);
    } else {
        authScreen->setVisible(true);
    }
    // Laid out against the row, the sign-in screen waits for it.
    if (!hBox) authScreen->setVisible(false);
    updateLayout();
    authScreen->setScaleX(2);
    authScreen->setScaleY(2);
}

void HomeScreen::loginOK(events::BuilderEvent&)
{
    QLOG("Login OK, hide auth and show menu");
    authScreen->removeEventListener(AuthScreen::LOGIN, this, &HomeScreen::loginOK);
    showMenu();
}

void HomeScreen::updateLayout()
{
    QLOG("Update layout state:", state);
    // The row is passed even when it is still null; only the placing of this sprite needs it.
    if (authScreen) authScreen->updateLayout(hBox.get());
    if (!hBox) return;
    // Truncation comes before the offset and keeps the position whole: a design width of 1000 and
    // a row of 301 give 349.5, then 349, then 325.
    setX(std::trunc((Builder::WIDTH - hBox->width()) / 2) - 24);
    setY(std::trunc((Builder::HEIGHT - hBox->height()) / 2) + 12);
}

void HomeScreen::makeGames(Event&)
{
    dispatchPlain(MAKE);
}

void HomeScreen::myGames(Event&)
{
    dispatchPlain(MINE);
}

void HomeScreen::playGames(Event&)
{
    dispatchPlain(PLAY);
}

void HomeScreen::dispatchPlain(const std::string& type)
{
    // The event is a local that ends with this call, so a listener must not keep a reference to
    // it.
    Event event(type);
    dispatchEvent(event);
}

} // namespace app

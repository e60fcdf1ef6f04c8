#pragma once
// The home menu shown when the program starts without a game: a row of three icon buttons, New Game, My
// Games and Play Games, whose clicks go to the controller as "make", "mine" and "play". On creation it asks
// the service whether the user's token is valid: a positive user id shows the row (fading in), anything else
// the sign-in screen, after whose sign-in the row shows. Made by the controller's toggleMenu, laid out again
// on every resize, removed by cleanupMenu.

#include "platform/display/Sprite.h"
#include "platform/events/Event.h"

#include <memory>
#include <string>

namespace assets {
class AssetLoader;
}
namespace components {
class HBox;
}
namespace server {
class RESTClient;
class RESTClientEvent;
} // namespace server
namespace ui {
class IconButton;
}
namespace events {
class BuilderEvent;
}

namespace app {

class AuthScreen;

class HomeScreen : public platform::display::Sprite {
public:
    // Event types and icon keys.
    inline static const std::string MAKE = "make";
    inline static const std::string PLAY = "play";
    inline static const std::string MINE = "mine";
    inline static const std::string STATE_MENU = "menu";
    inline static const std::string STATE_AUTH = "auth";
    // Where the three icons are on the asset host.
    inline static const std::string ICON_MAKE = "/assets/icons/home/make.png";
    inline static const std::string ICON_MINE = "/assets/icons/home/mine.png";
    inline static const std::string ICON_PLAY = "/assets/icons/home/play.png";

    // Starts the icon loading and the login check.
    static std::shared_ptr<HomeScreen> create();
    HomeScreen() = default;
    ~HomeScreen() override;

    // Places the screen (and the sign-in screen over the row) for the current design size.
    void updateLayout();
    void showMenu();
    void showAuth();
    void addButtons(platform::events::Event& event);

    // The buttons' click handlers: each dispatches its plain event.
    void makeGames(platform::events::Event& event);
    void myGames(platform::events::Event& event);
    void playGames(platform::events::Event& event);

    void checkLogin();
    void checkLoginOK(server::RESTClientEvent& event);
    void checkLoginFailed(server::RESTClientEvent& event);
    void cleanClient();
    void loginOK(events::BuilderEvent& event);

    std::shared_ptr<ui::IconButton> newBtn;
    std::shared_ptr<ui::IconButton> myBtn;
    std::shared_ptr<ui::IconButton> playBtn;
    std::shared_ptr<assets::AssetLoader> loader;
    // The login check's client while it runs.
    std::shared_ptr<server::RESTClient> checkLoginClient;
    std::shared_ptr<components::HBox> hBox;
    std::shared_ptr<AuthScreen> authScreen;
    std::string state;

private:
    void init();
    void dispatchPlain(const std::string& type);
    std::shared_ptr<ui::IconButton> makeButton(const std::string& caption, const std::string& key,
                                               void (HomeScreen::*handler)(platform::events::Event&),
                                               const std::string& tip);
};

} // namespace app

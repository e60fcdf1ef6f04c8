#pragma once
// The application controller: the one sprite that Main puts first under the document root. Its statics hold
// the program-wide state every package reads (mode, live play, play-only and packaged flags, the open game,
// the screen density and the design size); they are plain inline statics with their initial values in place
// before the entry runs, so a package can read them without linking the application library.

#include "app/ScaleMode.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/net/ExternalInterface.h"

#include <functional>
#include <memory>
#include <string>

namespace assets {
class AssetLoader;
}
namespace model {
class User;
}
namespace server {
class RESTClient;
class RESTClientEvent;
} // namespace server
namespace ui {
class KeyHandler;
}
namespace ui::playgames {
class PlayGamesScreen;
class LoadGameEvent;
} // namespace ui::playgames

namespace app {

class Config;
class Grid;
class HomeScreen;
class IBuilderWorld;

class Builder : public platform::display::Sprite {
public:
    // Values of mode.
    static constexpr int BUILD_MODE = 1;
    static constexpr int PLAY_MODE = 2;
    // Cell size in pixels of the level grid made at start.
    static constexpr int GRID_SIZE = 32;
    // The game's nominal frame rate, and the stage's from the controller's arrival on it.
    static constexpr int FPS = 30;
    static constexpr int RENDER_FPS = 60;
    // Sent with a new game.
    static constexpr int CLIENT_VERSION = 2;
    static constexpr int QUARVEL_VERSION = 2;

    // The platform name; "web" and "html5" count as browser platforms, anything else as a desktop.
    static inline std::string CLIENT_PLATFORM = "windows";
    // BUILD_MODE while editing, PLAY_MODE while playing; 0 until the controller is constructed.
    static inline int mode = 0;
    // The game runs inside the builder while its behaviours are edited.
    static inline bool live = false;
    // The client only plays (no editor).
    static inline bool playOnly = false;
    // The game's data and assets come with the program; loaders answer from the package.
    static inline bool bundled = false;
    // The player runs embedded in a page.
    static inline bool embedded = false;
    // True once the first switch into play or build mode is done.
    static inline bool startupComplete = false;
    // The game that is open or loading.
    static inline int gameId = 0;
    // Screen pixels per design pixel: 1.0, or 2.0 on screens of 200 dpi and more; set once on the stage.
    static inline double screenDensity = 1.0;
    // The screen in design pixels: the stage size divided by screenDensity, from the first resize on.
    static inline int WIDTH = 960;
    static inline int HEIGHT = 640;
    // Scaling policy of the world view; None throughout.
    static inline ScaleMode scaleMode = ScaleMode::None;
    // The level editing layer, made by init.
    static inline std::shared_ptr<Grid> grid;
    // The controller, set by its construction (before it is on the stage); null when there is none.
    static inline Builder* instance = nullptr;
    // Receiver of pasted text; set and cleared by the behaviour canvas.
    static inline std::function<void(const std::string&)> pasteCallback;

    // Another maker of the game container (the tests' recording stand-in); empty: the game's one World
    // (GameWorld over World::get_instance(), made on first use).
    static inline std::function<std::shared_ptr<IBuilderWorld>()> worldFactory;
    // True exactly in build mode (false in play and in live play).
    static bool get_editing() { return mode == BUILD_MODE; }

    // The pointer on the controller's stage in design pixels (0 without a controller on a stage).
    static double get_mousePosX() { return mousePos().x; }
    static double get_mousePosY() { return mousePos().y; }

    // Switches the controller's stage between full screen (interactive) and windowed.
    static void toggleFullscreen()
    {
        auto* s = instance ? instance->stage() : nullptr;
        if (!s) return;
        using platform::display::StageDisplayState;
        s->setDisplayState(s->displayState() != StageDisplayState::FULL_SCREEN_INTERACTIVE
                               ? StageDisplayState::FULL_SCREEN_INTERACTIVE
                               : StageDisplayState::NORMAL);
    }

    // The page hook that shows the world's return window: only with a hosting page's bridge, outside live
    // play and when not embedded. The desktop has no page, so here it does nothing.
    static void resizeFlash()
    {
        if (!platform::net::ExternalInterface::available() || live) return;
        if (!embedded && instance && _showReturnWindow) (instance->*_showReturnWindow)();
    }

    // The controller's first child, behind everything: the theme's background pattern.
    const platform::display::SpritePtr& background() const { return _background; }

    // Redraws the theme background behind the world (the grid calls it when it rebuilds its lines).
    void drawBg()
    {
        if (_drawBg) (this->*_drawBg)();
    }
    // Lays everything out again for the stage size (the settings window calls it after a view size change).
    void resizeHandler()
    {
        if (_resize) (this->*_resize)();
    }
    // The behaviour editor's live play and live stop: switches mode with live play on.
    void toggleModeLive()
    {
        if (_toggleModeLive) (this->*_toggleModeLive)();
    }

    static std::shared_ptr<Builder> create();
    // Inline, like every operation of the class that header-only readers reach, so that the class needs no
    // key function in the application library: its type information comes with the header.
    ~Builder() override
    {
        if (instance != this) return;
        instance = nullptr;
        // The grid goes with its controller, not among the statics at exit, whose order would leave it
        // reaching a toolbar static that is already gone.
        grid.reset();
    }

    // ---- what the controller owns (held until the process ends unless said otherwise) ----
    // The keyboard dispatcher, made at the first game load and kept.
    std::shared_ptr<ui::KeyHandler> keyhandler;
    std::shared_ptr<model::User> user;
    std::shared_ptr<IBuilderWorld> world;
    // Loads the two global button icons.
    std::shared_ptr<assets::AssetLoader> loader;
    std::shared_ptr<Config> config;
    // The home menu and the game browser while shown, else null.
    std::shared_ptr<HomeScreen> homeScreen;
    std::shared_ptr<ui::playgames::PlayGamesScreen> playScreen;
    // The global buttons: edit (a gear, shown while playing) and home (a house, shown while editing).
    platform::display::SpritePtr editButton;
    platform::display::SpritePtr homeButton;
    // The request creating a new game while it runs, else null.
    std::shared_ptr<server::RESTClient> newGameClient;

    // The icon set's paths (below the asset host) of the two global buttons and the game browser's delete.
    static inline const std::string ICON_GEAR = "/images/icons/gear.png";
    static inline const std::string ICON_HOME = "/images/icons/home.png";
    static inline const std::string ICON_DELETE = "/images/icons/delete.png";

    // ---- start-up (listeners take the event they are registered for) ----
    void loadConfig(platform::events::Event& event);
    void init(platform::events::Event& event);
    void loadGame(int id);
    void onGameLoaded(platform::events::Event& event);
    void permissionLoadCallback();
    void teamsLoadedCallback();

    // ---- menus ----
    void setupGameScreen(bool mine);
    void showMyGames(platform::events::Event& event);
    void showPlayScreen(platform::events::Event& event);
    void gameSelected(ui::playgames::LoadGameEvent& event);
    void newGame(platform::events::Event& event);
    void newGameCreated(server::RESTClientEvent& event);
    void newGameFailed(server::RESTClientEvent& event);
    void cleanupMenu();
    void goHome(platform::events::Event& event);

    // ---- density, layout ----
    void onResize(platform::events::Event& event);
    void scaleForMobileScreen();

    // ---- modes and global controls ----
    void toggleMenu(bool show);
    void toggleModeFull();
    void onModeChange(platform::events::Event& event);
    void toggleMode();
    void showEditor();
    void addGlobalButtons(platform::events::Event& event);
    void onRightClick(platform::events::Event& event);
    void debugMode(platform::events::Event& event);
    void onScreenShot(platform::events::Event& event);
    void takeScreenshot();
    void handlePaste(const std::string& text);

private:
    // The operations behind drawBg, resizeHandler, toggleModeLive and resizeFlash; installed by the
    // controller's construction, so a package that reads the statics without linking the application library
    // never needs their code.
    static inline void (Builder::*_drawBg)() = nullptr;
    static inline void (Builder::*_resize)() = nullptr;
    static inline void (Builder::*_toggleModeLive)() = nullptr;
    static inline void (Builder::*_showReturnWindow)() = nullptr;
    void paintBackground();
    void layOut();
    void switchLive();
    void showWorldReturnWindow();
    // Drops the new-game request that answered.
    void cleanClient(server::RESTClient* client);
    // The keyboard and toolbar commands of a game on screen; off while the menus are shown.
    void listenForCommands(bool on);

    // The theme's background pattern, the controller's first child.
    platform::display::SpritePtr _background;

    static platform::geom::Point mousePos()
    {
        auto* s = instance ? instance->stage() : nullptr;
        if (!s) return {};
        if (screenDensity <= 1) return {s->mouseX(), s->mouseY()};
        return {s->mouseX() / screenDensity, s->mouseY() / screenDensity};
    }

    void construct();
};

} // namespace app

#pragma once
// What the application controller does with the open game: the world it loads, shows, runs, pauses and
// aligns, and the current level it resets and debugs. The controller holds the world through this interface
// only (GameWorld puts it over the game's World).

#include "platform/display/DisplayObject.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace model {
class User;
}
namespace platform::display {
class Stage;
}
namespace server {
class IMultiplayerController;
}

namespace app {

// What the controller does with the current level.
class IBuilderLevel {
public:
    virtual ~IBuilderLevel() = default;

    // Resets the level for a run: true starts it over, false keeps its state (live play).
    virtual void reset(bool restart) = 0;
    // The physics debug drawing over the level.
    virtual bool get_debug() const = 0;
    virtual void set_debug(bool value) = 0;
    // The level's HUD layer.
    virtual platform::display::SpritePtr get_uiLayer() const = 0;
    // The level's object layer (its render surface), where the grid listens for the pointer over objects;
    // null before the level's first load.
    virtual platform::display::DisplayObjectPtr get_surfaceDisplay() const = 0;
};

class IBuilderWorld {
public:
    virtual ~IBuilderWorld() = default;

    // The world's own sprite: the controller puts it on the display list, reads its position and listens on
    // it for "complete" (dispatched when a loaded game's data and object types are in).
    virtual platform::display::SpritePtr get_sprite() = 0;

    // Unloads the open game, then fetches and builds game `id`; "complete" follows, also for a failed fetch.
    virtual void loadById(int id) = 0;
    // Unloads the open game (logged when there is none).
    virtual void unload() = 0;
    // Clears and sets the pause flag, resuming and pausing the game's sounds.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Centres the world in the window for its view size and scale, with its loading and return windows.
    virtual void align() = 0;
    // Takes and uploads a screenshot of the running game (skipped in build mode or without the right).
    virtual void screenShot(platform::display::Stage& stage) = 0;
    // Shows the return window and lets it fade out.
    virtual void showReturnWindow() = 0;
    // The game's grid size and view size as JSON text.
    virtual std::string toJSON() const = 0;

    // The current level as the controller uses it; null before the first level is set.
    virtual IBuilderLevel* get_builderLevel() const = 0;
    // The game view's size, a game property the controller fills in for a game that stores none.
    virtual int get_viewWidth() const = 0;
    virtual int get_viewHeight() const = 0;
    virtual void set_viewWidth(int value) = 0;
    virtual void set_viewHeight(int value) = 0;
    // Set when the game record had no object types.
    virtual bool get_empty() const = 0;
    // The game author's user id.
    virtual int get_authorId() const = 0;
    // The signed-in user, handed over once at start-up.
    virtual void set_user(std::shared_ptr<model::User> user) = 0;
    // The running multiplayer controller, null when there is none.
    virtual server::IMultiplayerController* get_multiplayer() const = 0;

    // The world's windows: the loading window (shown while a game loads), the return window and the notice
    // banner. Null while the world has not made them.
    virtual platform::display::DisplayObjectPtr get_loadingWindow() const = 0;
    virtual platform::display::DisplayObjectPtr get_returnWindow() const = 0;
    virtual platform::display::DisplayObjectPtr get_growl() const = 0;
    // The banner's message text.
    virtual void set_growlMsg(const std::string& text) = 0;
};

} // namespace app

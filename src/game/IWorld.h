#pragma once
// What the service client, rendering and physics read of the open game. World implements it and registers
// itself as the current world when it is made; the reader asks IWorld::get_current().
//
// The plain game values are fields here, written by World (its record reader, pause and play); the current
// level and the view size are World's properties, reached through the accessors.

#include <memory>
#include <string>
#include <vector>

namespace assets {
class SoundLibrary;
}
namespace core {
class IEntityClass;
}
namespace model {
class User;
}
namespace server {
class IMultiplayerController;
}

namespace game {

class ILevel;

class IWorld {
public:
    // The current world, or null while none exists. World sets it when it is made; a world being destroyed
    // clears it, so the pointer never outlives its world.
    static IWorld* get_current() { return _current; }
    static void set_current(IWorld* world) { _current = world; }

    virtual ~IWorld()
    {
        if (_current == this) _current = nullptr;
    }

    // The current level, null before the first level is set.
    virtual ILevel* get_level() const = 0;
    // The game view's size in pixels, from the game properties.
    virtual int get_viewWidth() const = 0;
    virtual int get_viewHeight() const = 0;
    // Blinks the notification that saving is locked (a refused save in build mode); nothing without one.
    virtual void flashNotification() { }
    // What the editor's pickers read of the library: its foreground and its UI classes in the library's
    // order, and the first class of an exact name (null when none). A world without a library has none.
    virtual std::vector<std::shared_ptr<core::IEntityClass>> get_libraryFG() const { return {}; }
    virtual std::vector<std::shared_ptr<core::IEntityClass>> get_libraryUI() const { return {}; }
    virtual std::shared_ptr<core::IEntityClass> libraryByName(const std::string&) const { return nullptr; }

    // The signed-in user, handed over by the application controller before any request.
    std::shared_ptr<model::User> user;
    // The open game's id on the service.
    int id = 0;
    // User id of the game's author (the folder of its sprite pictures).
    int authorId = 0;
    // Stored version of the game, the asset version of picture requests.
    int gameVersion = 0;
    // The sound list and cache, made by World's constructor.
    std::shared_ptr<assets::SoundLibrary> soundLib;
    // The game's gravity; a new physics world multiplies each by its gravity factor.
    int gravityX = 0;
    int gravityY = 0;
    // While true the current level does not step its physics world.
    bool paused = false;
    // The multiplayer controller of a running multiplayer game, null when there is none; the keyboard
    // dispatcher sends networked keys through it and entering the editor disconnects it.
    std::shared_ptr<server::IMultiplayerController> multiplayer;

private:
    static inline IWorld* _current = nullptr;
};

} // namespace game

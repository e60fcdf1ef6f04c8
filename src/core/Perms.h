#pragma once
// The signed-in user's right on the open game, asked by every writer to the service before it writes. Statics
// only: there is one user and one open game.
//
// The desktop fetches no right: init goes straight on with the caller's continuation, so the right is never
// received and every write is refused. A received right is kept for the rest of the run (nothing takes it
// back, also not when another game opens). Header only, so that the asset and entity packages ask it without
// linking the world.

#include "app/Builder.h"
#include "game/IWorld.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"

#include <functional>

namespace core {

class Perms {
public:
    static constexpr int PERM_NONE = 0;
    static constexpr int PERM_PLAY = 1;
    static constexpr int PERM_EDIT = 2;
    static constexpr int PERM_SAVE = 3;

    // The user's right; -1 until one has been received.
    static inline int perms = -1;
    // True once a right has been received.
    static inline bool initialized = false;
    // Called once when a right arrives (set by a platform that fetches one).
    static inline std::function<void()> initCallback;

    // Statics only; an instance has no use.
    Perms() { QLOG("no reason to instantiate this"); }

    // Nothing to fetch here: the caller's continuation runs at once, before init returns.
    static void init(const std::function<void()>& callback)
    {
        QLOG("No need to check perms on mobile");
        if (callback) callback();
    }

    // Stores a right received from the service: the reply's integer "perms" (missing reads as no right).
    static void handlePerms(const platform::runtime::Json::Value* response)
    {
        if (!response || response->is_null()) return;
        perms = platform::runtime::Json::readInt(*response, "perms");
        QLOG("perms initialized:", perms);
        initialized = true;
        if (initCallback) initCallback();
    }

    // True only when the right is known and is the save right (or more). In build mode a refusal blinks the
    // world's notification, on every read.
    static bool get_canSave()
    {
        if (!initialized) return false;
        if (perms < PERM_SAVE && app::Builder::mode == app::Builder::BUILD_MODE) {
            if (auto* world = game::IWorld::get_current()) world->flashNotification();
            QLOG("Cannot save, no permission");
        }
        return perms >= PERM_SAVE;
    }
    static bool get_canEdit() { return initialized && perms >= PERM_EDIT; }
    static bool get_canPlay() { return initialized && perms >= PERM_PLAY; }
};

} // namespace core

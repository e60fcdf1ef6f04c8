#pragma once
// The signed-in user's right on the open game, asked by every writer to the service before it writes. Statics
// only. This is the least the sprite saver needs (the right and the save test); the world's permission request,
// its reply handler and the notification flashed on a refusal come with the world.

#include "app/Builder.h"
#include "platform/runtime/Log.h"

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

    // True only when the right is known and is the save right (or more).
    static bool get_canSave()
    {
        if (!initialized) return false;
        if (perms < PERM_SAVE && app::Builder::mode == app::Builder::BUILD_MODE) QLOG("Cannot save, no permission");
        return perms >= PERM_SAVE;
    }
};

} // namespace core

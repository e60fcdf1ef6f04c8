#pragma once
// The multiplayer debug overlay, a singleton sprite on the pop-up layer Main::overlay while it is enabled.
// This is its switch; the per-peer traffic strips come with the multiplayer work.

#include "platform/display/Sprite.h"

#include <memory>

namespace util {

class NetworkDebugDraw : public platform::display::Sprite {
public:
    // The overlay, made on first use.
    static const std::shared_ptr<NetworkDebugDraw>& get_instance();

    bool get_enabled() const { return _enabled; }
    // Shows the overlay on top of Main::overlay (taken off first, so it is there once) or takes it off.
    bool set_enabled(bool value);

private:
    bool _enabled = false;
};

} // namespace util

#pragma once
// The document root: a sprite holding the application controller and, above it, the pop-up layer
// Main::overlay that drop-downs, alerts, pickers and the tutorial are added to, so that they lie over every
// builder window. There is one Main for the whole run.

#include "platform/display/Sprite.h"

#include <memory>

namespace app {

class Main : public platform::display::Sprite {
public:
    // The pop-up layer; created by Main's construction, the last child of the root from then on.
    static inline platform::display::SpritePtr overlay;

    static std::shared_ptr<Main> create();

protected:
    // Main's construction: the overlay, then the controller as the first child, then the overlay above it.
    void init();
};

} // namespace app

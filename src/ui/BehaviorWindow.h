#pragma once
// The behaviour editor's window. This is the least of it the application controller needs: the window that
// is open, which holds full mode switches back while behaviours are being edited; the canvas, the palette and
// live play come with the behaviour editor.

#include "platform/display/Sprite.h"

#include <memory>

namespace ui {

class BehaviorWindow : public platform::display::Sprite {
public:
    // The open behaviour editor window, or null.
    static inline std::shared_ptr<BehaviorWindow> instance;
};

} // namespace ui

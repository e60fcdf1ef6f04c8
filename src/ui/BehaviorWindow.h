#pragma once
// The behaviour editor's window. This is the least of it the application controller and the node drag need: the
// window that is open, which holds full mode switches back while behaviours are being edited, and the drag layer
// above its canvases; the canvas area, the palette and live play come with the behaviour editor.

#include "platform/display/Sprite.h"

#include <memory>

namespace ui {

class BehaviorWindow : public platform::display::Sprite {
public:
    // The open behaviour editor window, or null.
    static inline std::shared_ptr<BehaviorWindow> instance;

    // The layer above the canvases in which a dragged node and its links are shown while the node is off its
    // canvas; a node drag makes it follow the pointer (startDrag) and lets it go on the drop (stopDrag). It is
    // the window's last child, so it lies above every canvas added before it.
    std::shared_ptr<platform::display::Sprite> dragArea = std::make_shared<platform::display::Sprite>();

    BehaviorWindow() { addChild(dragArea); }
};

} // namespace ui

#pragma once
// The level editor's toolbar, a child of the grid (Grid::toolbar), shown only in build mode. This is the
// least of it the shell needs: the object, its layout call on every resize and the "modeChange" its play
// button dispatches; the buttons and the windows they open come with the builder's windows.

#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "ui/KeyHandler.h"

#include <memory>

namespace ui {

class Toolbar : public platform::display::Sprite {
public:
    static std::shared_ptr<Toolbar> create() { return std::make_shared<Toolbar>(); }

    // Lays the toolbar out for the current design size; nothing to place yet.
    void updateLayout() { }

    // What the play button does: asks for the switch between build and play.
    void play()
    {
        platform::events::Event event(KeyHandler::MODE_CHANGE);
        dispatchEvent(event);
    }
};

} // namespace ui

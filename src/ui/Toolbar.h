#pragma once
// The level editor's toolbar, a child of the grid (Grid::toolbar), shown only in build mode. This is the
// part of it the shell and the pop-ups need: the object, its layout call on every resize, the "modeChange" its
// play button dispatches, the record of the window opened from it and the marking of the active button; the
// buttons themselves (made once the toolbar's icons have loaded) and the windows they open come with the
// builder's windows.

#include "components/Style.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/geom/ColorTransform.h"
#include "ui/KeyHandler.h"

#include <cstdint>
#include <memory>

namespace ui {

class IconButton;
class PopUp;

class Toolbar : public platform::display::Sprite {
public:
    static std::shared_ptr<Toolbar> create() { return std::make_shared<Toolbar>(); }
    Toolbar()
    {
        blueXform.setColor(components::Style::HIGHLIGHT1);
        greenXform.setColor(GREEN);
    }

    // Lays the toolbar out for the current design size; nothing to place yet.
    void updateLayout() { }

    // What the play button does: asks for the switch between build and play.
    void play()
    {
        platform::events::Event event(KeyHandler::MODE_CHANGE);
        dispatchEvent(event);
    }

    // Marks `button` as the active button, closing the window opened from the toolbar first; called with none,
    // or with the button that is already active, clears every mark (closing an open window) instead, and for
    // the active button returns false. Defined with the pop-up (ui/PopUp.h), which it closes.
    bool activateButton(IconButton* button);

    // The window opened from the toolbar, a child of the grid; none while none is open.
    std::shared_ptr<PopUp> currentPop;
    // The toggle buttons, null until the toolbar's icons have loaded and its buttons are made.
    std::shared_ptr<IconButton> libraryBtn;
    std::shared_ptr<IconButton> settingsBtn;
    std::shared_ptr<IconButton> levelsBtn;
    std::shared_ptr<IconButton> layersBtn;
    std::shared_ptr<IconButton> okBtn;
    // The icon colourings of the active button: the theme's highlight, and green for "Done Cloning".
    static constexpr uint32_t GREEN = 0x00FF00;
    platform::geom::ColorTransform blueXform;
    platform::geom::ColorTransform greenXform;
};

} // namespace ui

#pragma once
// The builder's floating window, the base of the object-type window and the colour picker. This is the part
// of it the levels and the toolbar need: the type, which a level's reset looks for among the grid's open
// window, and its close; the frame, the arrow and the placement beside a target come with the builder's
// windows.

#include "app/Grid.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "ui/IconButton.h"
#include "ui/Toolbar.h"

#include <memory>

namespace ui {

class PopUp : public platform::display::Sprite {
public:
    static std::shared_ptr<PopUp> create() { return std::make_shared<PopUp>(); }

    // Takes the pop-up off the display and gives the keyboard focus back to the stage when it held it. A
    // pop-up shown over the grid leaves the toolbar with no open window and no marked button, the grid with
    // no open window, and the grid's cursor on the cell under the pointer. The event is not read.
    virtual void close(platform::events::Event* event)
    {
        (void)event;
        auto self = std::static_pointer_cast<platform::display::DisplayObject>(shared_from_this());
        if (auto* s = stage()) {
            auto* focus = s->focus();
            if (focus && (focus == this || contains(focus))) s->setFocus(nullptr);
        }
        auto* container = parent();
        if (auto* grid = app::Grid::instance; grid && container == grid) {
            // The record goes first: clearing the marks closes a window still recorded.
            if (auto& toolbar = app::Grid::toolbar) {
                toolbar->currentPop = nullptr;
                toolbar->activateButton(nullptr);
            }
            grid->currentWindow = nullptr;
            grid->onMouseMove(nullptr);
        }
        if (container) container->removeChild(self);
    }
};

inline bool Toolbar::activateButton(IconButton* button)
{
    if (button && button->get_tag() == 1) {
        activateButton(nullptr);
        return false;
    }
    // Closing a window of the grid clears the record and comes back here with none, finding no window.
    if (auto open = currentPop) open->close(nullptr);
    for (const auto* b : {&libraryBtn, &settingsBtn, &levelsBtn, &layersBtn, &okBtn}) {
        IconButton* each = b->get();
        if (!each) continue;
        bool active = each == button;
        if (each->icon)
            each->icon->setColorTransform(active ? (each == okBtn.get() ? greenXform : blueXform)
                                                 : platform::geom::ColorTransform());
        each->set_selected(active);
        each->set_tag(active ? 1 : 0);
    }
    return true;
}

} // namespace ui

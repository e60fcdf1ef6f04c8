#pragma once
// The builder's floating window, the base of the object-type window and the colour picker. This is the least
// of it the levels need: the type, which a level's reset looks for among the grid's open window, and its
// close; the frame, the arrow and the placement beside a target come with the builder's windows.

#include "app/Grid.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"

#include <memory>

namespace ui {

class PopUp : public platform::display::Sprite {
public:
    static std::shared_ptr<PopUp> create() { return std::make_shared<PopUp>(); }

    // Takes the pop-up off the display and gives the keyboard focus back to the stage when it held it; a
    // pop-up the grid shows as its open window leaves the grid with none. The event is not read.
    virtual void close(platform::events::Event* event)
    {
        (void)event;
        auto self = std::static_pointer_cast<platform::display::DisplayObject>(shared_from_this());
        auto* container = parent();
        if (auto* grid = app::Grid::instance; grid && container == grid) grid->currentWindow = nullptr;
        if (auto* s = stage()) {
            auto* focus = s->focus();
            if (focus && (focus == this || contains(focus))) s->setFocus(nullptr);
        }
        if (container) container->removeChild(self);
    }
};

} // namespace ui

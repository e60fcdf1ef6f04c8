#pragma once
// Hover tips for display objects, drawn on one shared sprite that the application controller puts on the
// display list above the world. This is the least of it the shell needs, the tip sprite; registering tips
// and showing them after the pointer rests come with the builder's windows.

#include "platform/display/Sprite.h"

namespace ui {

class ToolTip {
public:
    // The one tip sprite, made on first use; placed on and off the display list by the controller only.
    static const platform::display::SpritePtr& get_tip()
    {
        static const auto tip = platform::display::Sprite::create();
        return tip;
    }
};

} // namespace ui

#pragma once
// Placement of any child of a kit container: a widget through its whole-pixel setters, any other display object
// at its exact position. (Sizes need no such help: width() and height() are a widget's logical size.)

#include "components/Component.h"
#include "platform/display/DisplayObject.h"

namespace components {

inline void placeX(platform::display::DisplayObject& child, double x)
{
    if (auto* c = dynamic_cast<Component*>(&child))
        c->set_x(x);
    else
        child.setX(x);
}

inline void placeY(platform::display::DisplayObject& child, double y)
{
    if (auto* c = dynamic_cast<Component*>(&child))
        c->set_y(y);
    else
        child.setY(y);
}

} // namespace components

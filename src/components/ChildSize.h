#pragma once
// Sizes and placement of any child of a kit container: a widget by its logical size and its whole-pixel
// setters, any other display object by its drawn bounds and its own position.

#include "components/Component.h"
#include "platform/display/DisplayObject.h"

namespace components {

inline double childWidth(const platform::display::DisplayObject& child)
{
    if (auto* c = dynamic_cast<const Component*>(&child)) return c->get_width();
    return child.width();
}

inline double childHeight(const platform::display::DisplayObject& child)
{
    if (auto* c = dynamic_cast<const Component*>(&child)) return c->get_height();
    return child.height();
}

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

/*
 * Stacks the children in a column by walking them in order with a running y, then aligns them
 * sideways once the column's width is known. Insertions and removals lay out at once, so positions
 * are current when the call returns. A child's resize and the two property setters go through
 * queueDraw instead. The resize listener put on each added child is taken off again on removal.
 */
#include "components/VBox.h"

#include "components/ChildSize.h"
#include "platform/display/Graphics.h"

#include <algorithm>

namespace components {

using platform::display::DisplayObject;
using platform::display::DisplayObjectPtr;
using platform::events::Event;
using platform::events::Listener;

std::shared_ptr<VBox> VBox::create(platform::display::DisplayObjectContainer* parent, double x, double y)
{
    return Component::make<VBox>(parent, x, y);
}

DisplayObjectPtr VBox::addChildAt(DisplayObjectPtr child, int index)
{
    Component::addChildAt(child, index);
    child->addEventListener(Event::RESIZE, Listener::method(this, &VBox::onResize));
    draw();
    return child;
}

DisplayObjectPtr VBox::addChild(DisplayObjectPtr child)
{
    if (!child) return nullptr;
    Component::addChild(child);
    child->addEventListener(Event::RESIZE, Listener::method(this, &VBox::onResize));
    draw();
    return child;
}

DisplayObjectPtr VBox::removeChild(DisplayObjectPtr child)
{
    // A child held by another container is refused, so its listeners there stay untouched.
    if (!child || child->parent() != this) return nullptr;
    Component::removeChild(child);
    child->removeEventListener(Event::RESIZE, Listener::method(this, &VBox::onResize));
    draw();
    return child;
}

DisplayObjectPtr VBox::removeChildAt(int index)
{
    auto child = getChildAt(index);
    if (!child) return nullptr;
    removeChild(child);
    draw();
    return child;
}

void VBox::onResize(Event&)
{
    queueDraw();
}

double VBox::set_spacing(double value)
{
    _spacing = value;
    queueDraw();
    return value;
}

std::string VBox::set_alignment(const std::string& value)
{
    _alignment = value;
    queueDraw();
    return value;
}

void VBox::draw()
{
    if (debug) {
        graphics()->clear();
        graphics()->lineStyle(1, 0xFF0000);
    }
    // Size is rebuilt from zero on each pass. Two visible children 20 and 30 high with spacing 5
    // land at y 0 and 25, and the height becomes 20 + 30 + 5 = 55.
    _height = 0;
    _width = 0;
    double y = 0;
    const auto kids = children();
    for (const auto& child : kids) {
        placeY(*child, y);
        const double w = child->width();
        if (child->visible()) {
            const double h = child->height();
            y += h + _spacing;
            _height += h;
            if (w > _width) _width = w;
        }
        if (debug) graphics()->drawRect(child->x(), child->y(), w, child->height());
        // Hidden children widen the column too, unlike their height, which is left out.
        _width = std::max(_width, w);
    }
    // Must follow the loop, since right and centre need the final width: in a column 100 wide, a
    // child 40 wide goes to x 60 or 30.
    doAlignment();
    _height += _spacing * (double(kids.size()) - 1);
}

void VBox::doAlignment()
{
    if (_alignment == NONE) return;
    for (const auto& child : children()) {
        if (_alignment == LEFT)
            placeX(*child, 0);
        else if (_alignment == RIGHT)
            placeX(*child, _width - child->width());
        else if (_alignment == CENTER)
            placeX(*child, (_width - child->width()) / 2);
    }
}

} // namespace components

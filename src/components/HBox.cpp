/*
 * Arranges children in a row and takes its own size from them. Insertion and removal attach or
 * detach a resize listener and call draw at once, while a child's resize only queues a draw. A
 * layout runs in a fixed order: place and measure, align, then dispatch resize, through which an
 * enclosing HBox learns of the change.
 */
#include "components/HBox.h"

#include "components/ChildSize.h"
#include "platform/display/Graphics.h"

#include <algorithm>

namespace components {

using platform::display::DisplayObject;
using platform::display::DisplayObjectPtr;
using platform::events::Event;
using platform::events::Listener;

std::shared_ptr<HBox> HBox::create(platform::display::DisplayObjectContainer* parent, double x, double y)
{
    return Component::make<HBox>(parent, x, y);
}

DisplayObjectPtr HBox::addChildAt(DisplayObjectPtr child, int index)
{
    Component::addChildAt(child, index);
    child->addEventListener(Event::RESIZE, Listener::method(this, &HBox::onResize));
    draw();
    return child;
}

DisplayObjectPtr HBox::addChild(DisplayObjectPtr child)
{
    if (!child) return nullptr;
    Component::addChild(child);
    child->addEventListener(Event::RESIZE, Listener::method(this, &HBox::onResize));
    draw();
    return child;
}

DisplayObjectPtr HBox::removeChild(DisplayObjectPtr child)
{
    // A child of another parent is refused, so neither its place there nor its listeners are
    // touched.
    if (!child || child->parent() != this) return nullptr;
    Component::removeChild(child);
    child->removeEventListener(Event::RESIZE, Listener::method(this, &HBox::onResize));
    draw();
    return child;
}

DisplayObjectPtr HBox::removeChildAt(int index)
{
    auto child = getChildAt(index);
    if (!child) return nullptr;
    removeChild(child);
    draw();
    return child;
}

void HBox::onResize(Event&)
{
    // Queued, so several children resizing before the next pass cause one layout.
    queueDraw();
}

double HBox::set_spacing(double value)
{
    _spacing = value;
    queueDraw();
    return value;
}

std::string HBox::set_alignment(const std::string& value)
{
    _alignment = value;
    queueDraw();
    return value;
}

void HBox::draw()
{
    // Measured afresh from zero, so a width or height set from outside lasts only until the next
    // layout.
    _width = 0;
    _height = 0;
    double x = 0;
    if (debug) {
        graphics()->clear();
        graphics()->lineStyle(1, 0x00FF00);
    }
    const auto kids = children();
    for (const auto& child : kids) {
        if (!child->visible()) continue;
        placeX(*child, x);
        const double w = child->width();
        const double h = child->height();
        x += w + _spacing;
        _width += w;
        _height = std::max(_height, h);
        if (debug) graphics()->drawRect(child->x(), child->y(), w, h);
    }
    // Must follow the loop, because bottom and middle need the height of the tallest visible
    // child. In a row 30 high, a child 20 high gets y 10 or 5.
    doAlignment();
    // Gaps lie only between children: widths 10, 20 and 30 with spacing 5 give 60 + 10 = 70.
    _width += _spacing * (double(kids.size()) - 1);
    // Sent last, so listeners read the final size.
    Event resize(Event::RESIZE);
    dispatchEvent(resize);
}

void HBox::doAlignment()
{
    if (_alignment == NONE) return;
    for (const auto& child : children()) {
        if (_alignment == TOP)
            placeY(*child, 0);
        else if (_alignment == BOTTOM)
            placeY(*child, _height - child->height());
        else if (_alignment == MIDDLE)
            placeY(*child, (_height - child->height()) / 2);
    }
}

} // namespace components

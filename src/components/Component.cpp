/*
 * Places and sizes widgets and puts off their painting to a shared draw pass. Setters store a
 * value and call queueDraw, which adds the widget to the current runtime context's queue; drawAll
 * then empties that queue. The drawDirty flag links the two: it is set on queueing and cleared by
 * drawing, so a burst of setter calls costs one draw.
 */
#include "components/Component.h"

#include "components/Style.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/RuntimeContext.h"

namespace components {

using platform::runtime::NumberFormat;

Component::Component(double width, double height)
{
    drawDirty = false;
    _enabled = true;
    _tag = -1;
    _width = width;
    _height = height;
}

namespace {
// The widgets waiting for the next draw pass, per runtime context.
struct DrawQueue {
    std::vector<std::shared_ptr<Component>> widgets;
};
} // namespace

std::vector<std::shared_ptr<Component>>& Component::needsDraw()
{
    return platform::runtime::RuntimeContext::current().get<DrawQueue>().widgets;
}

// Needs a shared owner already, because shared_from_this is used here. The children are built by
// init before the parent's addChild runs, so a parent that lays out on insertion, such as HBox,
// meets a finished widget.
void Component::construct(platform::display::DisplayObjectContainer* parent, double x, double y)
{
    move(x, y);
    init();
    if (parent) parent->addChild(std::static_pointer_cast<platform::display::DisplayObject>(shared_from_this()));
}

void Component::init()
{
    addChildren();
    queueDraw();
}

void Component::queueDraw()
{
    platform::display::DisplayObject::invalidate();
    if (drawDirty) return;
    // Before construction has finished there is no shared owner yet; the creation step's init queues it then.
    auto self = std::dynamic_pointer_cast<Component>(weak_from_this().lock());
    if (!self) return;
    needsDraw().push_back(std::move(self));
    // Set only after the push: a setter called in a constructor leaves the flag false, so the
    // later call from init still gets through.
    drawDirty = true;
}

void Component::move(double x, double y)
{
    set_x(x);
    set_y(y);
}

void Component::setSize(double width, double height)
{
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    queueDraw();
}

// Clears the flag first, so a queueDraw made later in an override's draw queues the widget again.
void Component::draw()
{
    drawDirty = false;
}

void Component::setWidth(double value)
{
    _width = value;
    queueDraw();
}

void Component::setHeight(double value)
{
    _height = value;
    queueDraw();
}

double Component::set_x(double value)
{
    setX(NumberFormat::roundToInt(value));
    return value;
}

double Component::set_y(double value)
{
    setY(NumberFormat::roundToInt(value));
    return value;
}

bool Component::set_enabled(bool value)
{
    _enabled = value;
    setMouseChildren(value);
    setMouseEnabled(value);
    setAlpha(value ? 1.0 : 0.5);
    return value;
}

std::shared_ptr<platform::display::DropShadowFilter> Component::getShadow(double distance, bool inner)
{
    return std::make_shared<platform::display::DropShadowFilter>(distance, 45, Style::DROPSHADOW, 1, distance, distance,
                                                                 0.3, 1, inner, false, false);
}

void Component::drawAll()
{
    auto& queue = needsDraw();
    // The length is read afresh each step: widgets queued during the pass are drawn in it too.
    for (size_t k = 0; k < queue.size(); ++k) {
        // A copy of the pointer, since a draw that queues more widgets can reallocate the vector.
        auto widget = queue[k];
        widget->draw();
        // Needed for overrides that don't call Component::draw, such as HBox and FPSMeter; their
        // flag would otherwise stay set and block later queueing.
        widget->drawDirty = false;
    }
    queue.clear();
}

} // namespace components

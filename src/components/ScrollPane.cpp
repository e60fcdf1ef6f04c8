/*
 * Scrolls the content sprite by setting its y to minus the bar's value. Two routes lead there: a
 * change event from the bar runs onScroll, while a press on the background starts a sprite drag
 * during which onMouseMove writes the content's position back into the bar. draw derives thumb,
 * range and page from contentHeight, so a new height shows at the next redraw.
 */
#include "components/ScrollPane.h"

#include "components/AppStage.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<ScrollPane> ScrollPane::create(platform::display::DisplayObjectContainer* parent, double x, double y)
{
    return Component::make<ScrollPane>(parent, x, y);
}

ScrollPane::ScrollPane() : Panel(100, 100, nullptr, false)
{
    contentHeight = 0;
    _dragContent = true;
}

ScrollPane::~ScrollPane()
{
    // The stage may still hold listeners bound to this pane if it is destroyed in the middle of a
    // drag.
    endDrag();
}

void ScrollPane::init()
{
    Panel::init();
    addEventListener(Event::RESIZE, Listener::method(this, &ScrollPane::onResize));
    _background->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &ScrollPane::onMouseGoDown));
    _background->setUseHandCursor(true);
    _background->setButtonMode(true);
    setSize(100, 100);
}

void ScrollPane::addChildren()
{
    Panel::addChildren();
    // The background lies behind the content and covers the pane, so a press beside the content reaches it.
    SimpleSprite::addChildAt(_background, 0);
    _vScrollbar = VScrollBar::create(nullptr, get_width() - 18, 0, Listener::method(this, &ScrollPane::onScroll));
    _vScrollbar->set_autoHide(true);
    addRawChild(_vScrollbar);
}

void ScrollPane::draw()
{
    Panel::draw();
    const double w = _width, h = _height, k = contentHeight;
    auto* g = _background->graphics();
    g->clear();
    g->beginFill(0, 0);
    g->drawRect(0, 0, w, h);
    g->endFill();
    // With h 200 and contentHeight 760 the thumb fraction is 190 / 760 = 0.25, the maximum 570 and
    // the page 190. A contentHeight of 0 gives infinity here, which ScrollSlider caps at 1.0.
    const double p = (h - 10) / k;
    _vScrollbar->set_x(w - 18);
    _vScrollbar->set_height(h);
    _vScrollbar->setThumbPercent(p);
    _vScrollbar->set_maximum(std::max(0.0, k - h + 10));
    _vScrollbar->set_pageSize(int(h - 10));
    // A lower maximum can clamp the value without a change event, so onScroll does not run and the
    // content is moved here.
    content->setY(-_vScrollbar->get_value());
}

void ScrollPane::onScroll(Event&)
{
    content->setY(-_vScrollbar->get_value());
}

void ScrollPane::onResize(Event&)
{
    queueDraw();
}

bool ScrollPane::set_dragContent(bool value)
{
    // Affects later presses; a drag already under way goes on until the mouse button is released.
    _dragContent = value;
    if (value) {
        _background->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &ScrollPane::onMouseGoDown));
    } else {
        _background->removeEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &ScrollPane::onMouseGoDown));
    }
    _background->setUseHandCursor(value);
    _background->setButtonMode(value);
    return value;
}

void ScrollPane::onMouseGoDown(MouseEvent&)
{
    const double w = std::min(0.0, _width - content->width() - 10);
    // The negative extent lets the content move up from 0: height 200 and contentHeight 760 give
    // -570, the mirror of the bar's maximum.
    const double h = std::min(0.0, _height - contentHeight - 10);
    content->startDrag(false, platform::geom::Rectangle(0, 0, w, h));
    if (auto stage = appStage(this)) {
        stage->addEventListener(MouseEvent::MOUSE_MOVE, Listener::method(this, &ScrollPane::onMouseMove));
        stage->addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &ScrollPane::onMouseGoUp));
        _dragStage = stage;
    }
}

void ScrollPane::onMouseMove(MouseEvent&)
{
    // The slider's set_value raises no change event, so this does not come back through onScroll.
    _vScrollbar->set_value(-content->y());
}

void ScrollPane::onMouseGoUp(MouseEvent&)
{
    endDrag();
}

void ScrollPane::endDrag()
{
    // Another sprite may be the dragged one by now; its drag is left alone.
    if (content && platform::display::Sprite::draggedSprite() == content.get()) content->stopDrag();
    if (auto stage = _dragStage.lock()) {
        stage->removeEventListener(MouseEvent::MOUSE_MOVE, Listener::method(this, &ScrollPane::onMouseMove));
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &ScrollPane::onMouseGoUp));
    }
    _dragStage.reset();
}

} // namespace components

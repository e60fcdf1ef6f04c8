/*
 * Assembles a window from a content panel and, when there is a title, a 20 pixel title bar with
 * its decorations and buttons. Ordinary children are redirected into the panel, so the window's
 * own parts are attached with SimpleSprite::addChildAt. The setters record state and attach or
 * detach parts, while draw derives positions and widths from that state. Dragging starts on the
 * title bar but ends through a listener on the stage, which is remembered weakly until the
 * release.
 */
#include "components/WindowComponent.h"

#include "components/AppStage.h"
#include "components/Style.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"

namespace components {

using platform::display::DisplayObjectPtr;
using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<WindowComponent> WindowComponent::create(platform::display::DisplayObjectContainer* parent, double x,
                                                         double y, std::optional<std::string> title, int width,
                                                         int height)
{
    return Component::make<WindowComponent>(parent, x, y, std::move(title), width, height);
}

WindowComponent::WindowComponent(std::optional<std::string> title, int width, int height)
    : _title(std::move(title)), initialSize(width, height)
{
}

WindowComponent::~WindowComponent()
{
    // A remembered stage means a drag is still pending. The listener and the drag both refer to
    // this window, so both are ended before it goes.
    if (auto stage = _dragStage.lock()) {
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WindowComponent::onMouseGoUp));
        if (platform::display::Sprite::draggedSprite() == this) stopDrag();
    }
}

void WindowComponent::init()
{
    Component::init();
    setSize(initialSize.x, initialSize.y);
}

void WindowComponent::addChildren()
{
    // An existing panel is reused. Its y of 20 leaves room for the title bar.
    if (!_panel) _panel = Panel::create(nullptr, 0, 20);
    _panel->setVisible(!_minimized);
    SimpleSprite::addChildAt(_panel, numChildren());
    // Without a title, the bar, label, grips and both buttons stay null, which is why later
    // methods test for them.
    if (!_title) return;

    _titleBar = Panel::create(nullptr, 0, 0);
    _titleBar->setFilters({});
    _titleBar->setButtonMode(true);
    _titleBar->setUseHandCursor(true);
    _titleBar->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &WindowComponent::onMouseGoDown));
    _titleBar->addEventListener(MouseEvent::MOUSE_OVER, Listener::method(this, &WindowComponent::onMouseGoOver));
    _titleBar->addEventListener(MouseEvent::MOUSE_OUT, Listener::method(this, &WindowComponent::onMouseGoOut));
    _titleBar->set_height(20);
    SimpleSprite::addChildAt(_titleBar, numChildren());
    _titleLabel = Label::create(_titleBar->content.get(), 5, 1, *_title);

    _grips = platform::display::Shape::create();
    auto* g = _grips->graphics();
    // Draws four pairs of light and dark lines, from y 3 and 4 down to 15 and 16. Their length of
    // 100 is provisional, as draw sets the width of the whole shape.
    for (int i = 0; i < 4; ++i) {
        g->lineStyle(1, 0xFFFFFF, 0.55);
        g->moveTo(0, 4 * i + 3);
        g->lineTo(100, 4 * i + 3);
        g->lineStyle(1, 0, 0.125);
        g->moveTo(0, 4 * i + 4);
        g->lineTo(100, 4 * i + 4);
    }
    _titleBar->content->addChild(_grips);
    _grips->setVisible(false);

    _minimizeButton = platform::display::Sprite::create();
    auto* m = _minimizeButton->graphics();
    // A fully transparent 20 by 20 square lies behind the smaller arrow. Both are drawn around the
    // origin, so rotating the button turns the arrow in place.
    m->beginFill(0, 0);
    m->drawRect(-10, -10, 20, 20);
    m->endFill();
    m->beginFill(0, 0.35);
    m->moveTo(-5, -3);
    m->lineTo(5, -3);
    m->lineTo(0, 4);
    m->lineTo(-5, -3);
    m->endFill();
    _minimizeButton->setX(10);
    _minimizeButton->setY(10);
    _minimizeButton->setUseHandCursor(true);
    _minimizeButton->setButtonMode(true);
    _minimizeButton->addEventListener(MouseEvent::CLICK, Listener::method(this, &WindowComponent::onMinimize));

    // Created without a parent: the button appears only once set_hasCloseButton attaches it to the
    // bar.
    _closeButton = PushButton::create(nullptr, 86, 6, "", Listener::method(this, &WindowComponent::onClose));
    _closeButton->setSize(8, 8);
}

void WindowComponent::draw()
{
    Component::draw();
    _panel->set_color(_color);
    _panel->setSize(_width, _height - 20);
    if (_titleBar) {
        _titleBar->set_color(_color);
        _titleBar->set_width(_width);
        _titleBar->draw();
        // The label moves right to clear the minimize arrow.
        _titleLabel->set_x(_hasMinimizeButton ? 20 : 5);
        _closeButton->set_x(_width - 14);
        // The grips fill the space after the title, ending 2 pixels before the close button or the
        // right edge. In a window 200 wide with a label 60 wide at x 5, they start at 65 and are
        // 186 - 65 - 2 = 119 wide with a close button, 133 without.
        _grips->setX(_titleLabel->x() + _titleLabel->get_width());
        if (_hasCloseButton)
            _grips->setWidth(_closeButton->x() - _grips->x() - 2);
        else
            _grips->setWidth(_width - _grips->x() - 2);
    }
    _panel->draw();
}

double WindowComponent::height() const
{
    // With the panel detached only the bar's 20 pixels count, while _height keeps the full size
    // for restoring.
    return _panel && _panel->parent() == this ? _height : 20;
}

DisplayObjectPtr WindowComponent::addChild(DisplayObjectPtr child)
{
    // Until the panel exists, children go onto the window itself.
    if (!_panel) return SimpleSprite::addChildAt(child, numChildren());
    return _panel->content->addChild(child);
}

DisplayObjectPtr WindowComponent::addRawChild(DisplayObjectPtr child)
{
    return SimpleSprite::addChildAt(child, numChildren());
}

void WindowComponent::onMouseGoDown(MouseEvent&)
{
    auto self = weak_from_this().lock(); // listeners below may drop the last other owner
    if (_draggable) {
        startDrag();
        if (auto stage = appStage(this)) {
            // Listening on the stage catches a release that happens away from the title bar.
            stage->addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WindowComponent::onMouseGoUp));
            _dragStage = stage;
        }
        if (auto* p = parent()) p->addChild(std::static_pointer_cast<platform::display::DisplayObject>(self));
    }
    Event select(Event::SELECT);
    dispatchEvent(select);
}

void WindowComponent::onMouseGoUp(MouseEvent&)
{
    // Another sprite may have become the dragged one since, and its drag must not be stopped here.
    if (platform::display::Sprite::draggedSprite() == this) stopDrag();
    if (auto stage = _dragStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WindowComponent::onMouseGoUp));
    _dragStage.reset();
}

void WindowComponent::onMouseGoOver(MouseEvent&)
{
    if (_titleLabel) _titleLabel->get_textField()->setTextColor(Style::HIGHLIGHT1);
}

void WindowComponent::onMouseGoOut(MouseEvent&)
{
    if (_titleLabel) _titleLabel->get_textField()->setTextColor(Style::LABEL_TEXT);
}

void WindowComponent::onMinimize(MouseEvent&)
{
    set_minimized(!_minimized);
}

void WindowComponent::onClose(Event&)
{
    // Only announces the request; the window is neither hidden nor removed here.
    Event close(Event::CLOSE);
    dispatchEvent(close);
}

int WindowComponent::set_color(int value)
{
    _color = value;
    queueDraw();
    return value;
}

std::optional<std::string> WindowComponent::set_title(std::optional<std::string> value)
{
    _title = value;
    if (_titleLabel) _titleLabel->set_text(value.value_or(""));
    return value;
}

bool WindowComponent::set_minimized(bool value)
{
    _minimized = value;
    if (value) {
        // The parent test makes repeated calls harmless when the panel is already off.
        if (_panel->parent() == this) removeChild(_panel);
        if (_minimizeButton) _minimizeButton->setRotation(-90);
    } else {
        if (_panel->parent() != this) SimpleSprite::addChildAt(_panel, numChildren());
        // Needed because addChildren hides the panel when the window is built already minimized.
        _panel->setVisible(true);
        if (_minimizeButton) _minimizeButton->setRotation(0);
    }
    // Sent even if the state did not change. A VBox holding the window responds by queueing a new
    // layout, which then reads the changed height.
    Event resize(Event::RESIZE);
    dispatchEvent(resize);
    return value;
}

bool WindowComponent::set_hasMinimizeButton(bool value)
{
    _hasMinimizeButton = value;
    if (_minimizeButton) {
        if (value)
            SimpleSprite::addChildAt(_minimizeButton, numChildren());
        else if (_minimizeButton->parent() == this)
            removeChild(_minimizeButton);
    }
    queueDraw();
    return value;
}

bool WindowComponent::set_hasCloseButton(bool value)
{
    // Without a title bar there is nowhere to put the button, so the flag keeps its old value
    // although the requested one is returned.
    if (!_titleBar) return value;
    _hasCloseButton = value;
    if (value)
        _titleBar->content->addChild(_closeButton);
    else if (_closeButton->parent() == _titleBar->content.get())
        _titleBar->content->removeChild(_closeButton);
    queueDraw();
    return value;
}

} // namespace components

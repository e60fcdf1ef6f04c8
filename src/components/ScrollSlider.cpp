/*
 * Specialises the base slider into a track with a thumb of variable length. drawHandle sizes the
 * thumb from the fraction, positionHandle turns the value into a thumb position, and onSlide turns
 * the position back into a value; the free travel is the track length less measuredThumb. Dragging
 * starts here but ends in Slider::onDrop, through the shared _dragStage and _dragging.
 */
#include "components/ScrollSlider.h"

#include "components/AppStage.h"
#include "components/Style.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Rectangle.h"
#include "platform/runtime/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<ScrollSlider> ScrollSlider::create(SliderOrientation orientation,
                                                   platform::display::DisplayObjectContainer* parent, double x,
                                                   double y, const Listener& handler)
{
    auto s = Component::make<ScrollSlider>(parent, x, y, orientation);
    if (handler.isValid()) s->addEventListener(Event::CHANGE, handler);
    return s;
}

ScrollSlider::ScrollSlider(SliderOrientation orientation) : Slider(orientation)
{
    _pageSize = 1;
    _thumbPercent = 1.0;
}

void ScrollSlider::init()
{
    Slider::init();
    // The range starts empty, so the value 0 is clamped to 1 and the thumb rests at the start
    // until the owner sets a real range.
    setSliderParams(1, 1, 0);
    set_backClick(true);
}

void ScrollSlider::addChildren()
{
    Slider::addChildren();
    circleKnob->setVisible(false);
}

void ScrollSlider::drawHandle()
{
    auto* g = _handle->graphics();
    g->clear();
    if (_orientation == SliderOrientation::HORIZONTAL) {
        // A track 200 long and 10 thick with fraction 0.25 gets a thumb of 50; fraction 0.02 would
        // give 4 and is raised to 10.
        const double s = std::max(_height, double(platform::runtime::NumberFormat::roundToInt(_width * _thumbPercent)));
        // The transparent rectangle gives the thumb its full length, while the visible face is
        // inset by one pixel on each side.
        g->beginFill(0, 0);
        g->drawRect(0, 0, s, _height);
        g->endFill();
        g->beginFill(Style::RADIO_BUTTON_FACE, 1);
        g->drawRect(1, 1, s - 2, _height - 2);
    } else {
        const double s = std::max(_width, double(platform::runtime::NumberFormat::roundToInt(_height * _thumbPercent)));
        g->beginFill(Style::RADIO_BUTTON_FACE, 1);
        g->drawRoundRect(0, 0, _width, s, 16, 16);
    }
    g->endFill();
    positionHandle();
}

double ScrollSlider::measuredThumb() const
{
    return _orientation == SliderOrientation::HORIZONTAL ? _handle->width() : _handle->height();
}

void ScrollSlider::positionHandle()
{
    // Track 100, thumb 20 and value 50 in 0 to 200 put the thumb at 0.25 * 80 = 20.
    const double l = measuredThumb();
    if (_orientation == SliderOrientation::HORIZONTAL)
        _handle->setX((_value - _min) / (_max - _min) * (_width - l));
    else
        _handle->setY((_value - _min) / (_max - _min) * (_height - l));
    // An empty range (0 / 0) or a thumb longer than the track puts the thumb at the start.
    if (!(_handle->x() >= 0)) _handle->setX(0);
    // The negated comparison also catches NaN, which a plain test for below 0 would let through.
    if (!(_handle->y() >= 0)) _handle->setY(0);
}

void ScrollSlider::onBackClick(MouseEvent&)
{
    const bool before =
        _orientation == SliderOrientation::HORIZONTAL ? mouseX() < _handle->x() : mouseY() < _handle->y();
    // In a range that runs backwards, moving towards the start adds a page instead of subtracting
    // one.
    const bool forward = _max > _min;
    if (before)
        _value = forward ? _value - _pageSize : _value + _pageSize;
    else
        _value = forward ? _value + _pageSize : _value - _pageSize;
    // Stops the page step at the ends: 80 plus a page of 50 in 0 to 100 becomes 100.
    correctValue();
    positionHandle();
    // Sent even when clamping left the value where it was.
    Event change(Event::CHANGE);
    dispatchEvent(change);
}

void ScrollSlider::onDrag(MouseEvent&)
{
    auto stage = appStage(this);
    if (stage) {
        // The listeners are bound through a Slider pointer to match those that Slider::drop and
        // the destructor remove. onSlide is virtual, so moves still reach the override in this
        // class.
        stage->addEventListener(MouseEvent::MOUSE_UP, Listener::method(static_cast<Slider*>(this), &Slider::onDrop),
                                false, 9999);
        stage->addEventListener(MouseEvent::MOUSE_MOVE, Listener::method(static_cast<Slider*>(this), &Slider::onSlide));
        _dragStage = stage;
    }
    _dragging = true;
    const double l = measuredThumb();
    if (_orientation == SliderOrientation::HORIZONTAL)
        _handle->startDrag(false, platform::geom::Rectangle(0, 0, _width - l, 0));
    else
        _handle->startDrag(false, platform::geom::Rectangle(0, 0, 0, _height - l));
}

void ScrollSlider::onSlide(MouseEvent&)
{
    const double old = _value;
    // Inverse of positionHandle: a thumb of 20 at position 20 on a track of 100 gives 20 / 80 *
    // 200 = 50. A thumb that fills the track has no travel, so the minimum is taken instead of
    // dividing by zero.
    const double l = measuredThumb();
    if (_orientation == SliderOrientation::HORIZONTAL)
        _value = l != _width ? _handle->x() / (_width - l) * (_max - _min) + _min : _min;
    else
        _value = l != _height ? _handle->y() / (_height - l) * (_max - _min) + _min : _min;
    if (_value != old || std::isnan(_value)) {
        Event change(Event::CHANGE);
        dispatchEvent(change);
    }
}

double ScrollSlider::setThumbPercent(double fraction)
{
    _thumbPercent = std::min(fraction, 1.0);
    queueDraw();
    return fraction;
}

int ScrollSlider::set_pageSize(int value)
{
    _pageSize = value;
    queueDraw();
    return value;
}

} // namespace components

/*
 * Wraps one ScrollSlider: value, range, page and thumb fraction are passed down to it, and its
 * change events come back up through onChange to this bar's own listeners. The slider is built in
 * addChildren, so the forwarding methods and draw need that step to have run. Showing or hiding
 * the bar is decided in draw, from the slider's thumb fraction.
 */
#include "components/ScrollBar.h"

#include "platform/events/TimerEvent.h"

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::TimerEvent;

std::shared_ptr<ScrollBar> ScrollBar::create(SliderOrientation orientation,
                                             platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const Listener& handler)
{
    auto bar = Component::make<ScrollBar>(parent, x, y, orientation);
    if (handler.isValid()) bar->addEventListener(Event::CHANGE, handler);
    return bar;
}

ScrollBar::ScrollBar(SliderOrientation orientation) : _orientation(orientation)
{
    _shouldRepeat = false;
    _lineSize = 1;
    _autoHide = false;
}

ScrollBar::~ScrollBar()
{
    // The timers call listeners bound to this object, so they must stop before it goes. Both are
    // null if init never ran.
    if (_delayTimer) _delayTimer->stop();
    if (_repeatTimer) _repeatTimer->stop();
}

void ScrollBar::init()
{
    Component::init();
    if (_orientation == SliderOrientation::HORIZONTAL)
        setSize(100, 10);
    else
        setSize(10, 100);
    _delayTimer = platform::app::Timer::create(DELAY_TIME, 1);
    _delayTimer->addEventListener(TimerEvent::TIMER_COMPLETE, Listener::method(this, &ScrollBar::onDelayComplete));
    _repeatTimer = platform::app::Timer::create(REPEAT_TIME, 0);
    _repeatTimer->addEventListener(TimerEvent::TIMER, Listener::method(this, &ScrollBar::onRepeat));
}

void ScrollBar::addChildren()
{
    _scrollSlider = ScrollSlider::create(_orientation, this, 0, 10, Listener::method(this, &ScrollBar::onChange));
}

void ScrollBar::draw()
{
    Component::draw();
    if (_orientation == SliderOrientation::VERTICAL) {
        _scrollSlider->move(0, 0);
        // The track takes the fixed SCROLL_W, whatever width the bar itself has.
        _scrollSlider->set_width(SCROLL_W);
        _scrollSlider->set_height(_height);
    } else {
        // Leaves 10 pixels free at each end: a bar 100 wide gets a track of 80, from 10 to 90.
        _scrollSlider->move(10, 0);
        _scrollSlider->set_width(_width - 20);
        _scrollSlider->set_height(10);
    }
    _scrollSlider->draw();
    // A fraction of 1.0 means everything is in view; 0.5 keeps an auto-hiding bar shown.
    setVisible(_autoHide ? _scrollSlider->get_thumbPercent() < 1.0 : true);
}

void ScrollBar::setSliderParams(double minimum, double maximum, double value)
{
    _scrollSlider->setSliderParams(minimum, maximum, value);
}

double ScrollBar::setThumbPercent(double fraction)
{
    return _scrollSlider->setThumbPercent(fraction);
}

int ScrollBar::set_pageSize(int value)
{
    _scrollSlider->set_pageSize(value);
    queueDraw();
    return value;
}

bool ScrollBar::set_autoHide(bool value)
{
    _autoHide = value;
    // The flag is read in draw, so the bar appears or vanishes only at the next redraw.
    queueDraw();
    return value;
}

void ScrollBar::onChange(Event& event)
{
    dispatchEvent(event);
}

void ScrollBar::onMouseGoUp(Event&)
{
    _delayTimer->stop();
    _repeatTimer->stop();
    _shouldRepeat = false;
}

void ScrollBar::onDelayComplete(Event&)
{
    if (_shouldRepeat) _repeatTimer->start();
}

void ScrollBar::onRepeat(Event&) { }

} // namespace components

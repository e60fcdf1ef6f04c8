/*
 * Keeps a value and the place of a handle on a track in step. Setters go from value to handle:
 * they store, clamp with correctValue and call positionHandle, raising no event. User input goes
 * the other way: a press on the track or a drag moves the handle, valueFromHandle reads the value
 * off it, and a change event follows if the handler calls for one. The handle comes from
 * addChildren, so the setters need that to have run.
 */
#include "components/Slider.h"

#include "components/AppStage.h"
#include "components/Style.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Rectangle.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cmath>

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<Slider> Slider::create(SliderOrientation orientation, platform::display::DisplayObjectContainer* parent,
                                       double x, double y, const Listener& handler)
{
    auto s = Component::make<Slider>(parent, x, y, orientation);
    if (handler.isValid()) s->addEventListener(Event::CHANGE, handler);
    return s;
}

Slider::Slider(SliderOrientation orientation)
{
    _backClick = true;
    _value = 0;
    _max = 100;
    _min = 0;
    _tick = 0.01;
    _orientation = orientation;
    // The two guards keep a slice set or knob texture that is already there.
    if (!nineSlices) nineSlices = Style::medSlices;
    if (!circleKnobTex) makeKnob();
}

Slider::~Slider()
{
    // Destroyed during a drag, the slider would leave the stage with listeners bound to a dead
    // object.
    if (_dragging) {
        if (auto stage = _dragStage.lock()) {
            stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &Slider::onDrop));
            stage->removeEventListener(MouseEvent::MOUSE_MOVE, Listener::method(this, &Slider::onSlide));
        }
        if (platform::display::Sprite::draggedSprite() == _handle.get()) _handle->stopDrag();
    }
}

void Slider::makeKnob()
{
    // A disc of diameter 16 in the highlight colour, its edge pixels covered in proportion (4 x 4 samples).
    circleKnobTex = platform::display::BitmapData::create(16, 16, true, 0);
    // Drops any alpha bits of the style colour, since each pixel's alpha comes from its coverage.
    const uint32_t rgb = Style::BUTTON_HL & 0xFFFFFF;
    for (int py = 0; py < 16; ++py) {
        for (int px = 0; px < 16; ++px) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid inside the pixel, measured from
                    // the disc's centre at 8, 8; the first one is at 0.125 - 8 = -7.875.
                    double dx = px + (sx + 0.5) / 4 - 8;
                    double dy = py + (sy + 0.5) / 4 - 8;
                    if (dx * dx + dy * dy <= 64) ++inside;
                }
            }
            if (inside == 0) continue;
            // Coverage scales to 0 to 255: 8 of 16 samples inside give 127.5, rounded to 128.
            uint32_t a = uint32_t(std::lround(inside * 255.0 / 16));
            circleKnobTex->setPixel32(px, py, (a << 24) | rgb);
        }
    }
}

void Slider::init()
{
    Component::init();
    if (_orientation == SliderOrientation::HORIZONTAL)
        setSize(100, 10);
    else
        setSize(10, 100);
}

void Slider::addChildren()
{
    _back = platform::display::Sprite::create();
    SimpleSprite::addChildAt(_back, numChildren());
    _handle = platform::display::Sprite::create();
    if (!slicedRect) slicedRect = std::make_shared<SlicedRect>(nineSlices);
    slicedRect->addChildren(*_back);
    circleKnob = platform::display::Bitmap::create(circleKnobTex);
    _handle->addChild(circleKnob);
    // Centres the 16-pixel knob on a track of the default thickness 10: (10 - 16) / 2 = -3.
    circleKnob->setY(-3);
    _handle->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &Slider::onDrag));
    _handle->setButtonMode(true);
    _handle->setUseHandCursor(true);
    // Added after the track, so the handle lies above it and takes the presses that fall on it.
    SimpleSprite::addChildAt(_handle, numChildren());
}

void Slider::draw()
{
    Component::draw();
    drawBack();
    drawHandle();
}

// The press listener is switched here as well, which is why set_backClick queues a redraw.
void Slider::drawBack()
{
    slicedRect->resize(_width, _height);
    if (_backClick)
        _back->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &Slider::onBackClick));
    else
        _back->removeEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &Slider::onBackClick));
}

void Slider::drawHandle()
{
    positionHandle();
}

void Slider::positionHandle()
{
    const double range = _max - _min;
    double f = (_value - _min) / range;
    // An empty range (or a track no longer than thick) has no place for the value: the handle stays at the start.
    if (!std::isfinite(f)) f = 0;
    if (_orientation == SliderOrientation::HORIZONTAL) {
        // The travel is the length less the thickness: on a 100 by 10 track, value 25 in 0 to 100
        // gives 0.25 * 90 = 22.5.
        _handle->setX(f * (_width - _height));
        _handle->setY(0);
    } else {
        _handle->setX(-3);
        // Vertical sliders have the minimum at the bottom: on a 10 by 100 track, value 25 gives 90
        // - 22.5 = 67.5.
        _handle->setY((_height - _width) - f * (_height - _width));
    }
}

void Slider::valueFromHandle()
{
    double len = _orientation == SliderOrientation::HORIZONTAL ? get_width() - _height : get_height() - _width;
    // Undoes positionHandle, measuring a vertical handle from the bottom: y 67.5 gives 90 - 67.5 =
    // 22.5, and 22.5 / 90 * 100 = 25.
    double pos = _orientation == SliderOrientation::HORIZONTAL ? _handle->x() : (_height - _width - _handle->y());
    // Without travel the division below has no meaning, so the minimum is taken.
    if (len == 0) {
        _value = _min;
        return;
    }
    _value = pos / len * (_max - _min) + _min;
}

void Slider::correctValue()
{
    // The range may run backwards: with minimum 100 and maximum 0, a value of 120 becomes 100. A
    // NaN value stays NaN in either direction.
    if (_max > _min) {
        _value = std::max(std::min(_value, _max), _min);
    } else if (!std::isnan(_value)) {
        _value = std::min(std::max(_value, _max), _min);
    }
}

void Slider::setSliderParams(double minimum, double maximum, double value)
{
    // The value goes last so that it is clamped to the complete new range. The first two calls may
    // clamp the old value against a half-changed range, which set_value then overwrites.
    set_minimum(minimum);
    set_maximum(maximum);
    set_value(value);
}

// Rounds to the nearest tick on reading only: with tick 5, a stored 13 reads as 15 while _value
// stays 13, so dragging loses no precision.
double Slider::get_value() const
{
    // Rounded in 64-bit floating point: a value far beyond the 32-bit range neither wraps nor overflows.
    return std::floor(_value / _tick + 0.5) * _tick;
}

// Returns the argument, not the stored result: in 0 to 100, set_value(150) stores 100 and returns
// 150.
double Slider::set_value(double v)
{
    _value = v;
    correctValue();
    positionHandle();
    return v;
}

double Slider::set_maximum(double v)
{
    _max = v;
    correctValue();
    positionHandle();
    return v;
}

double Slider::set_minimum(double v)
{
    _min = v;
    correctValue();
    positionHandle();
    return v;
}

double Slider::set_tick(double v)
{
    // get_value divides by the tick, so 0 must not get in; the negated comparison rejects NaN too.
    if (!(v > 0) || !std::isfinite(v)) {
        QLOG("ERROR: slider tick must be above 0, got ", v, "; kept ", _tick);
        return v;
    }
    _tick = v;
    return v;
}

bool Slider::set_backClick(bool b)
{
    _backClick = b;
    queueDraw();
    return b;
}

void Slider::onBackClick(MouseEvent&)
{
    if (_orientation == SliderOrientation::HORIZONTAL) {
        // Half the thickness is taken off to centre the handle on the press. On a 100 by 10 track
        // a press at 50 puts it at 45, and 45 / 90 is the middle of the range.
        double hx = mouseX() - _height / 2;
        hx = std::max(hx, 0.0);
        hx = std::min(hx, _width - _height);
        _handle->setX(hx);
    } else {
        double hy = mouseY() - _width / 2;
        hy = std::max(hy, 0.0);
        hy = std::min(hy, _height - _width);
        _handle->setY(hy);
    }
    valueFromHandle();
    Event change(Event::CHANGE);
    dispatchEvent(change);
}

void Slider::onDrag(MouseEvent&)
{
    // Moves and the release are heard on the stage because the pointer can leave the handle during
    // a drag.
    auto stage = appStage(this);
    if (stage) {
        stage->addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &Slider::onDrop));
        stage->addEventListener(MouseEvent::MOUSE_MOVE, Listener::method(this, &Slider::onSlide));
        _dragStage = stage;
    }
    _dragging = true;
    // The bounds pin the cross axis where positionHandle puts it, y at 0 or x at -3, and leave
    // only the travel free.
    if (_orientation == SliderOrientation::HORIZONTAL)
        _handle->startDrag(false, platform::geom::Rectangle(0, 0, _width - _height, 0));
    else
        _handle->startDrag(false, platform::geom::Rectangle(-3, 0, 0, _height - _width));
}

void Slider::onSlide(MouseEvent&)
{
    // Compared afterwards so that a mouse move that leaves the value as it was raises no event.
    const double old = _value;
    valueFromHandle();
    if (_value != old || std::isnan(_value)) {
        Event change(Event::CHANGE);
        dispatchEvent(change);
    }
}

void Slider::onDrop(Event&)
{
    drop();
}

void Slider::drop()
{
    // The weak reference yields nothing once the stage is gone or when no drag was registered, and
    // the removal is skipped.
    if (auto stage = _dragStage.lock()) {
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &Slider::onDrop));
        stage->removeEventListener(MouseEvent::MOUSE_MOVE, Listener::method(this, &Slider::onSlide));
    }
    _dragStage.reset();
    // The handle is released only while it is still the dragged sprite, and _dragging must be
    // tested before it is cleared.
    if (_dragging && platform::display::Sprite::draggedSprite() == _handle.get()) _handle->stopDrag();
    _dragging = false;
}

} // namespace components

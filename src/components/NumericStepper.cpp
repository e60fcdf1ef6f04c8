/*
 * Keeps a stored number, its text field and its limits in step, and repeats a step while a button
 * is held. A press enters through onMinus or onPlus, which step once and call startHold; a
 * one-shot timer then starts the repeating timer, whose ticks step in the stored direction until
 * onMouseGoUp stops both. Steps and accepted typing send a change, while the property setters
 * alter the value silently. A new value reaches the field at the next draw, which queueDraw
 * requests. The timers are made in init, so a press must not be handled before it.
 */
#include "components/NumericStepper.h"

#include "components/AppStage.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TimerEvent.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;
using platform::events::TimerEvent;

std::shared_ptr<NumericStepper> NumericStepper::create(platform::display::DisplayObjectContainer* parent, double x,
                                                       double y, const Listener& changeHandler)
{
    auto stepper = Component::make<NumericStepper>(parent, x, y);
    stepper->setSize(100, 32);
    if (changeHandler.isValid()) stepper->addEventListener(Event::CHANGE, changeHandler);
    return stepper;
}

NumericStepper::NumericStepper()
{
    _labelPrecision = 1;
    _step = 1;
    _value = 0;
    _repeatTime = 100;
}

NumericStepper::~NumericStepper()
{
    // Nothing outlives the stepper: its timers stop and the stage lets go of its release listener.
    if (_delayTimer) _delayTimer->stop();
    if (_repeatTimer) _repeatTimer->stop();
    if (auto stage = _upStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &NumericStepper::onMouseGoUp));
}

void NumericStepper::init()
{
    Component::init();
    // A count of 1 completes after a single wait of 500 ms; the count of 0 given to the repeat
    // timer lets it tick until stopped.
    _delayTimer = platform::app::Timer::create(DELAY_TIME, 1);
    _delayTimer->addEventListener(TimerEvent::TIMER_COMPLETE, Listener::method(this, &NumericStepper::onDelayComplete));
    _repeatTimer = platform::app::Timer::create(_repeatTime, 0);
    _repeatTimer->addEventListener(TimerEvent::TIMER, Listener::method(this, &NumericStepper::onRepeat));
}

void NumericStepper::addChildren()
{
    _valueText = InputText::create(this, 0, 0, "0", Listener::method(this, &NumericStepper::onValueTextChange));
    _valueText->set_restrict("-0123456789.");
    // Restricts the characters, not their order: "1-2" can still be entered, and
    // parseLeadingNumber then reads it as 1.
    _valueText->set_width(_width - 64);
    _minusBtn = PushButton::create(this, 0, 0, "-", {}, 32, 32);
    _minusBtn->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &NumericStepper::onMinus));
    _plusBtn = PushButton::create(this, 0, 0, "+", {}, 32, 32);
    _plusBtn->addEventListener(MouseEvent::MOUSE_DOWN, Listener::method(this, &NumericStepper::onPlus));
    if (_valueText->slicedRect) {
        // The row runs field, minus, plus, so corners are squared wherever two parts meet and only
        // the outer ends stay rounded.
        _valueText->slicedRect->corners.topRight = CornerStyle::Square;
        _valueText->slicedRect->corners.bottomRight = CornerStyle::Square;
    }
    if (_minusBtn->slicedRect) {
        auto& c = _minusBtn->slicedRect->corners;
        c.topRight = c.bottomRight = c.topLeft = c.bottomLeft = CornerStyle::Square;
    }
    if (_plusBtn->slicedRect) {
        _plusBtn->slicedRect->corners.topLeft = CornerStyle::Square;
        _plusBtn->slicedRect->corners.bottomLeft = CornerStyle::Square;
    }
    for (auto* w : {static_cast<Component*>(_minusBtn.get()), static_cast<Component*>(_plusBtn.get()),
                    static_cast<Component*>(_valueText.get())}) {
        // The corner styles are plain fields, so they are applied by this call once all of them
        // are set.
        if (w->slicedRect) w->slicedRect->configureCorners();
    }
}

// May run before addChildren, hence the null test. The field takes the full width here until draw
// narrows it to leave 64 pixels for the buttons.
void NumericStepper::setSize(double width, double height)
{
    if (_valueText) _valueText->setSize(width, height);
    Component::setSize(width, height);
}

// Lays the row out from the right edge: at a width of 100 the field is 36 wide, minus starts at 36
// and plus at 68.
void NumericStepper::draw()
{
    _plusBtn->set_x(_width - 32);
    _minusBtn->set_x(_width - 64);
    _valueText->set_text(displayText(_value, _labelPrecision));
    _valueText->set_width(_width - 64);
    _valueText->draw();
}

// Scales, adds a half and floors: with precision 1, 2.25 becomes 22.5, then 23, and shows as 2.3,
// while -2.25 becomes -22 and shows as -2.2. Only the text is rounded; _value keeps its full
// precision.
std::string NumericStepper::displayText(double value, int precision)
{
    const double p = std::pow(10.0, precision);
    // Rounded in 64-bit floating point: no 32-bit wrap for large values.
    const double r = std::floor(value * p + 0.5);
    return platform::runtime::NumberFormat::format(r / p);
}

// Collects an optional minus, digits and at most one point, then stops at the first other
// character: "-12.5.3" gives -12.5 and ".5" gives 0.5.
double NumericStepper::parseLeadingNumber(const std::string& text)
{
    size_t i = 0;
    std::string number;
    if (i < text.size() && text[i] == '-') number += text[i++];
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            number += c;
        } else if (c == '.' && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    // A lone "-" or "." has no digit, so a half-typed number is reported as NaN and the caller
    // leaves the value alone.
    if (!digits) return std::nan("");
    return std::strtod(number.c_str(), nullptr);
}

double NumericStepper::set_value(double value)
{
    // Both limits are inclusive. NaN compares false with either limit, so it needs its own test to
    // be kept out.
    if (!(value > _maximum) && !(value < _minimum) && !std::isnan(value)) {
        _value = value;
        queueDraw();
    }
    // Returns the argument even when it was refused; get_value tells what is stored.
    return value;
}

double NumericStepper::set_step(double value)
{
    // A step of 0 passes: increment and decrement then leave the value as it is but still send a
    // change.
    if (value < 0) throw platform::runtime::Error("NumericStepper step must be positive.");
    _step = value;
    return value;
}

int NumericStepper::set_labelPrecision(int value)
{
    _labelPrecision = value;
    queueDraw();
    return value;
}

double NumericStepper::set_maximum(double value)
{
    _maximum = value;
    // Lowering the limit pulls the value with it: 8 with a new maximum of 5 becomes 5, and no
    // change is sent.
    if (_value > _maximum) {
        _value = _maximum;
        queueDraw();
    }
    return value;
}

double NumericStepper::set_minimum(double value)
{
    _minimum = value;
    if (_minimum > _value) {
        _value = _minimum;
        queueDraw();
    }
    return value;
}

int NumericStepper::set_repeatTime(int value)
{
    // Intervals below 10 ms are raised to 10, though the argument is what is returned. Before init
    // there is no timer yet; init reads the stored time when it makes one.
    _repeatTime = std::max(value, 10);
    if (_repeatTimer) _repeatTimer->setDelay(_repeatTime);
    return value;
}

// Handlers run inside this call, so callers store the new value first and must expect arbitrary
// code to have run when it returns.
void NumericStepper::sendChange()
{
    Event change(Event::CHANGE);
    dispatchEvent(change);
}

void NumericStepper::increment()
{
    // A step that would pass the maximum is refused whole, not shortened: at 9.5 with step 1 and
    // maximum 10 the value stays 9.5 and no change is sent.
    if (!(_maximum < _value + _step)) {
        _value += _step;
        queueDraw();
        sendChange();
    }
}

void NumericStepper::decrement()
{
    // Mirrors increment: landing exactly on the minimum is allowed, going below it is refused.
    if (!(_value - _step < _minimum)) {
        _value -= _step;
        queueDraw();
        sendChange();
    }
}

void NumericStepper::startHold(NumericStepperDirection direction)
{
    _direction = direction;
    // Resetting first gives each press the full delay, even if the previous hold ended partway
    // through it.
    _delayTimer->reset();
    _delayTimer->start();
    if (auto stage = appStage(this)) {
        stage->addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &NumericStepper::onMouseGoUp));
        // Remembered weakly so that the destructor can remove the listener without keeping the
        // stage alive.
        _upStage = stage;
    }
}

void NumericStepper::onMinus(MouseEvent&)
{
    // A change handler run by decrement may drop the last outside reference; this one keeps the
    // stepper alive for startHold.
    auto self = weak_from_this().lock();
    decrement();
    startHold(NumericStepperDirection::DOWN);
}

void NumericStepper::onPlus(MouseEvent&)
{
    auto self = weak_from_this().lock();
    increment();
    startHold(NumericStepperDirection::UP);
}

void NumericStepper::onMouseGoUp(MouseEvent&)
{
    // The release may come during the delay or during the repeats, so both timers are stopped.
    _delayTimer->stop();
    _repeatTimer->stop();
}

void NumericStepper::onDelayComplete(Event&)
{
    _repeatTimer->start();
}

void NumericStepper::onRepeat(Event&)
{
    // Holds the stepper until the step is finished, because a change handler may let go of it.
    auto self = weak_from_this().lock();
    if (_direction == NumericStepperDirection::UP)
        increment();
    else
        decrement();
}

void NumericStepper::onValueTextChange(Event& event)
{
    event.stopImmediatePropagation();
    const double number = parseLeadingNumber(_valueText->get_text());
    if (!(number > _maximum) && !(number < _minimum) && !std::isnan(number)) {
        // The redraw rewrites the field in rounded form: typing 2.34 at precision 1 stores 2.34
        // and shows 2.3. Refused text queues no redraw here, so it stays visible until another
        // draw.
        _value = number;
        queueDraw();
        sendChange();
    }
}

} // namespace components

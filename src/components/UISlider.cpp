/*
 * Combines a caption, a slider and a value label into one control. The inner slider holds the
 * value; its "change" refreshes the label and is then sent on as a new event from this control.
 * Values set by code take the direct path through set_value, which refreshes the label itself.
 */
#include "components/UISlider.h"

#include "platform/runtime/NumberFormat.h"

#include <cmath>

namespace components {

using platform::events::Event;
using platform::events::Listener;

UISlider::UISlider(const std::string& caption) : _labelText(caption)
{
    _tick = 1;
    _precision = 1;
}

// Needs the children in place, since formatting reads the slider and writes the label.
void UISlider::finish(UISlider& slider, const Listener& handler)
{
    if (handler.isValid()) slider.addEventListener(Event::CHANGE, handler);
    slider.formatValueLabel();
}

void UISlider::addChildren()
{
    _label = Label::create(this, 0, 0);
    if (_sliderClass) _slider = _sliderClass(this, Listener::method(this, &UISlider::onSliderChange));
    // Covers both an unset factory and one that returned null.
    if (!_slider)
        _slider = Slider::create(SliderOrientation::HORIZONTAL, this, 0, 0,
                                 Listener::method(this, &UISlider::onSliderChange));
    _valueLabel = Label::create(this, 0, 0);
}

void UISlider::draw()
{
    Component::draw();
    _label->set_text(_labelText);
    _label->draw();
    formatValueLabel();
}

std::string UISlider::formatValue(double v, int precision)
{
    if (std::isnan(v)) return "NaN";
    const double m = std::pow(10.0, precision);
    // Rounded in 64-bit floating point, so large values neither wrap nor overflow.
    const double r = std::floor(v * m + 0.5) / m;
    std::string s = platform::runtime::NumberFormat::format(r);
    const size_t dot = s.find('.');
    if (dot == std::string::npos) {
        if (precision > 0) s += ".";
        for (int i = 0; i < precision; ++i) s += "0";
    } else {
        const int decimals = int(s.size() - dot - 1);
        for (int i = decimals; i < precision; ++i) s += "0";
    }
    return s;
}

void UISlider::formatValueLabel()
{
    const double v = _slider->get_value();
    _valueLabel->set_text(formatValue(v, _precision));
    if (std::isnan(v)) return;
    positionLabel();
}

void UISlider::onSliderChange(Event&)
{
    formatValueLabel();
    Event change(Event::CHANGE);
    dispatchEvent(change);
}

void UISlider::setSliderParams(double minimum, double maximum, double value)
{
    _slider->setSliderParams(minimum, maximum, value);
}

double UISlider::set_value(double v)
{
    _slider->set_value(v);
    // The slider reports user actions only, so no event would refresh the label here.
    formatValueLabel();
    return v;
}

std::string UISlider::set_label(const std::string& s)
{
    _labelText = s;
    draw();
    return s;
}

double UISlider::set_tick(double t)
{
    _tick = t;
    _slider->set_tick(t);
    return t;
}

} // namespace components

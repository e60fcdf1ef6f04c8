#pragma once
// A slider with a caption label and a value label showing its value with `labelPrecision` decimals. The inner
// slider's "change" is answered with a new "change" from this component after the value label was updated.
// HUISlider lays the parts out in a row, VUISlider in a column; they choose the inner slider's class.

#include "components/Component.h"
#include "components/Label.h"
#include "components/Slider.h"
#include "platform/events/Listener.h"

#include <functional>
#include <memory>
#include <string>

namespace components {

class UISlider : public Component {
public:
    // Makes the inner slider as a child of the given component with the given "change" handler.
    using SliderClass =
        std::function<SliderPtr(platform::display::DisplayObjectContainer*, const platform::events::Listener&)>;

    explicit UISlider(const std::string& caption = "");

    void addChildren() override;
    void draw() override;
    virtual void positionLabel() { }

    void formatValueLabel();
    void onSliderChange(platform::events::Event& event);
    void setSliderParams(double minimum, double maximum, double value);

    double get_value() const { return _slider->get_value(); }
    double set_value(double v);
    double get_maximum() const { return _slider->get_maximum(); }
    double set_maximum(double v) { return _slider->set_maximum(v); }
    double get_minimum() const { return _slider->get_minimum(); }
    double set_minimum(double v) { return _slider->set_minimum(v); }
    int get_labelPrecision() const { return _precision; }
    int set_labelPrecision(int p) { return _precision = p; }
    const std::string& get_label() const { return _labelText; }
    std::string set_label(const std::string& s);
    double get_tick() const { return _tick; }
    double set_tick(double t);

    // The text of a value with p decimals (halves upwards, padded with zeros).
    static std::string formatValue(double v, int precision);

    LabelPtr _label;
    LabelPtr _valueLabel;
    SliderPtr _slider;

protected:
    // Finishes a labelled slider made by Component::make: the handler, then the first formatting.
    static void finish(UISlider& slider, const platform::events::Listener& handler);

    int _precision = 1;
    SliderClass _sliderClass;
    std::string _labelText;
    double _tick = 1;
};

} // namespace components

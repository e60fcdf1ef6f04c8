/*
 * Puts a caption, a horizontal slider and a value label side by side. The constructor supplies the
 * factory for the slider, init sets the starting size, and draw shares out the width.
 */
#include "components/HUISlider.h"

#include "components/HSlider.h"

namespace components {

std::shared_ptr<HUISlider> HUISlider::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& caption, const platform::events::Listener& handler)
{
    auto s = Component::make<HUISlider>(parent, x, y, caption);
    finish(*s, handler);
    return s;
}

HUISlider::HUISlider(const std::string& caption) : UISlider(caption)
{
    // Stored during construction, so it is in place before init runs.
    _sliderClass = [](platform::display::DisplayObjectContainer* parent, const platform::events::Listener& handler) {
        return std::static_pointer_cast<Slider>(HSlider::create(parent, 0, 0, handler));
    };
}

void HUISlider::init()
{
    UISlider::init();
    setSize(200, 18);
}

void HUISlider::draw()
{
    UISlider::draw();
    _slider->set_x(_label->get_width() + 5);
    _slider->set_y(get_height() / 2 - _slider->get_height() / 2);
    // The slider takes what is left after two gaps of 5 and 50 for the value. At width 200 with a
    // caption 40 wide, it starts at 45 and is 100 wide, and the value starts at 150.
    _slider->set_width(get_width() - _label->get_width() - 50 - 10);
    positionLabel();
}

void HUISlider::positionLabel()
{
    _valueLabel->set_x(_slider->x() + _slider->get_width() + 5);
}

} // namespace components

/*
 * Supplies the vertical slider through a factory function stored in the constructor, and stacks
 * caption, slider and value on each draw. The caption and value keep their own heights and the
 * slider takes what is left.
 */
#include "components/VUISlider.h"

#include "components/VSlider.h"

#include <algorithm>

namespace components {

std::shared_ptr<VUISlider> VUISlider::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& caption, const platform::events::Listener& handler)
{
    auto s = Component::make<VUISlider>(parent, x, y, caption);
    finish(*s, handler);
    return s;
}

VUISlider::VUISlider(const std::string& caption) : UISlider(caption)
{
    _sliderClass = [](platform::display::DisplayObjectContainer* parent, const platform::events::Listener& handler) {
        return std::static_pointer_cast<Slider>(VSlider::create(parent, 0, 0, handler));
    };
}

void VUISlider::init()
{
    UISlider::init();
    setSize(20, 146);
}

double VUISlider::width() const
{
    // Without a caption label, the width is just the stored one.
    if (!_label) return _width;
    return std::max(_width, _label->get_width());
}

void VUISlider::draw()
{
    UISlider::draw();
    _label->set_autoSize(true);
    _valueLabel->set_autoSize(true);
    // Both labels are drawn first because the centring and the slider's height below read their
    // sizes.
    _label->draw();
    _valueLabel->draw();
    _label->set_x(get_width() / 2 - _label->get_width() / 2);
    _slider->set_x(get_width() / 2 - _slider->get_width() / 2);
    _slider->set_y(_label->get_height() + 5);
    // The 10 is the two gaps of 5. At height 146 with labels 18 high, the slider gets 100 and the
    // value starts at 23 + 100 + 5 = 128.
    _slider->set_height(get_height() - _label->get_height() - _valueLabel->get_height() - 10);
    positionLabel();
    _valueLabel->set_y(_slider->y() + _slider->get_height() + 5);
}

void VUISlider::positionLabel()
{
    _valueLabel->set_x(get_width() / 2 - _valueLabel->get_width() / 2);
}

} // namespace components

/*
 * Fixes Slider's orientation to horizontal in the constructor; the class adds no fields or
 * overrides of its own.
 */
#pragma once
// The horizontal slider.

#include "components/Slider.h"

namespace components {

class HSlider : public Slider {
public:
    static std::shared_ptr<HSlider> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                           double y = 0, const platform::events::Listener& handler = {});
    HSlider() : Slider(SliderOrientation::HORIZONTAL) { }
};

} // namespace components

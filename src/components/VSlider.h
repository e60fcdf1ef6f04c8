/*
 * Fixes the shared Slider to vertical orientation in its constructor and adds a factory that
 * accepts an optional change handler.
 */
#pragma once
// The vertical slider.

#include "components/Slider.h"

namespace components {

class VSlider : public Slider {
public:
    static std::shared_ptr<VSlider> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                           double y = 0, const platform::events::Listener& handler = {});
    VSlider() : Slider(SliderOrientation::VERTICAL) { }
};

} // namespace components

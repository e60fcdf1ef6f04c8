/*
 * Specialises UISlider for a horizontal layout by choosing the slider it uses and overriding the
 * placement of the parts.
 */
#pragma once
// The labelled slider in a row: caption, slider, value.

#include "components/UISlider.h"

namespace components {

class HUISlider : public UISlider {
public:
    static std::shared_ptr<HUISlider> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0, const std::string& caption = "",
                                             const platform::events::Listener& handler = {});

    explicit HUISlider(const std::string& caption = "");

    // Sets the size to 200 by 18 after the base's init, replacing any size set earlier.
    void init() override;
    void draw() override;
    // Reads the slider's position and width, so call it after those are set.
    void positionLabel() override;
};

} // namespace components

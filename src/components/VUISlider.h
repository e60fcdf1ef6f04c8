#pragma once
// The labelled slider in a column: caption above, value below a vertical slider.

#include "components/UISlider.h"

namespace components {

class VUISlider : public UISlider {
public:
    static std::shared_ptr<VUISlider> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0, const std::string& caption = "",
                                             const platform::events::Listener& handler = {});

    explicit VUISlider(const std::string& caption = "");

    void init() override;
    void draw() override;
    void positionLabel() override;
    double width() const override;
};

} // namespace components

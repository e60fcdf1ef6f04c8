#pragma once
// The track and thumb of a scroll bar: a slider whose handle is a thumb as long as the visible fraction of the
// content (never shorter than the track is thick), with the minimum at the top or left end, and on whose track
// a press moves the value by one page.

#include "components/Slider.h"

namespace components {

class ScrollSlider : public Slider {
public:
    static std::shared_ptr<ScrollSlider> create(SliderOrientation orientation,
                                                platform::display::DisplayObjectContainer* parent = nullptr,
                                                double x = 0, double y = 0,
                                                const platform::events::Listener& handler = {});

    explicit ScrollSlider(SliderOrientation orientation = SliderOrientation::VERTICAL);

    void init() override;
    void addChildren() override;
    void drawHandle() override;
    void positionHandle() override;
    void onBackClick(platform::events::MouseEvent& event) override;
    void onDrag(platform::events::MouseEvent& event) override;
    void onSlide(platform::events::MouseEvent& event) override;

    // Keeps at most 1.0; returns the fraction as passed.
    double setThumbPercent(double fraction);
    int get_pageSize() const { return _pageSize; }
    int set_pageSize(int value);
    double get_thumbPercent() const { return _thumbPercent; }

protected:
    // The thumb's length as the framework measures the handle (the hidden knob counts).
    double measuredThumb() const;

    double _thumbPercent = 1.0;
    int _pageSize = 1;
};

using ScrollSliderPtr = std::shared_ptr<ScrollSlider>;

} // namespace components

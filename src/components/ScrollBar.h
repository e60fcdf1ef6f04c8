#pragma once
// A scroll bar without arrows: a ScrollSlider whose value, range, page and thumb size it forwards, whose
// "change" events it passes on (the very event object), and which can hide itself while everything is visible.
// The owner sets the thumb fraction, the maximum (the scrollable distance) and the page, and moves its content
// to minus `value` on "change".

#include "components/Component.h"
#include "components/ScrollBarDirection.h"
#include "components/ScrollSlider.h"
#include "platform/app/Timer.h"
#include "platform/events/Listener.h"

#include <memory>
#include <optional>

namespace components {

class ScrollBar : public Component {
public:
    static inline const int DELAY_TIME = 500;
    static inline const int REPEAT_TIME = 100;
    static inline const int SCROLL_W = 18;

    static std::shared_ptr<ScrollBar> create(SliderOrientation orientation,
                                             platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0, const platform::events::Listener& handler = {});

    explicit ScrollBar(SliderOrientation orientation = SliderOrientation::VERTICAL);
    ~ScrollBar() override;

    void init() override;
    void addChildren() override;
    void draw() override;

    void setSliderParams(double minimum, double maximum, double value);
    double setThumbPercent(double fraction);
    double get_value() const { return _scrollSlider->get_value(); }
    double set_value(double v) { return _scrollSlider->set_value(v); }
    double get_minimum() const { return _scrollSlider->get_minimum(); }
    double set_minimum(double v) { return _scrollSlider->set_minimum(v); }
    double get_maximum() const { return _scrollSlider->get_maximum(); }
    double set_maximum(double v) { return _scrollSlider->set_maximum(v); }
    int get_pageSize() const { return _scrollSlider->get_pageSize(); }
    int set_pageSize(int value);
    bool get_autoHide() const { return _autoHide; }
    bool set_autoHide(bool value);
    int get_lineSize() const { return _lineSize; }
    int set_lineSize(int value) { return _lineSize = value; }

    const ScrollSliderPtr& slider() const { return _scrollSlider; }

    void onChange(platform::events::Event& event);
    void onMouseGoUp(platform::events::Event& event);
    void onDelayComplete(platform::events::Event& event);
    void onRepeat(platform::events::Event& event);

protected:
    bool _autoHide = false;
    ScrollSliderPtr _scrollSlider;
    SliderOrientation _orientation;
    int _lineSize = 1;
    std::shared_ptr<platform::app::Timer> _delayTimer;
    std::shared_ptr<platform::app::Timer> _repeatTimer;
    std::optional<ScrollBarDirection> _direction;
    bool _shouldRepeat = false;
};

using ScrollBarPtr = std::shared_ptr<ScrollBar>;

} // namespace components

#pragma once
// A value between 0 and a maximum shown as a horizontal bar: a back rectangle and, one pixel in, the bar
// painted at full inner length and shown at value / maximum of it through its horizontal scale, so a new value
// needs no repaint. Both colours are read from the theme at every draw.

#include "components/Component.h"
#include "platform/display/Sprite.h"

#include <memory>

namespace components {

class ProgressBar : public Component {
public:
    static std::shared_ptr<ProgressBar> create(platform::display::DisplayObjectContainer* parent = nullptr,
                                               double x = 0, double y = 0);

    ProgressBar();

    void init() override;
    void addChildren() override;
    void draw() override;
    // Sets the bar's horizontal scale to value / maximum; nothing else.
    void update();

    double get_value() const { return _value; }
    // Stores the smaller of the value and the maximum (no lower bound); returns the value given.
    double set_value(double value);
    double get_maximum() const { return _max; }
    double set_maximum(double value);

    const platform::display::SpritePtr& bar() const { return _bar; }
    const platform::display::SpritePtr& back() const { return _back; }

protected:
    platform::display::SpritePtr _back;
    platform::display::SpritePtr _bar;
    double _value = 0;
    double _max = 1;
};

using ProgressBarPtr = std::shared_ptr<ProgressBar>;

} // namespace components

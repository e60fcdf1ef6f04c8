#pragma once
// A value slider: a tile-drawn track and a round knob that is dragged, or placed by a press on the track. The
// value is kept unrounded and read back rounded to `tick`. "change" goes out for user actions only: every
// press on the track, and drag moves that changed the value. Horizontal sliders have their minimum at the left,
// vertical ones at the bottom. The knob picture is painted once and shared by every slider.

#include "components/Component.h"
#include "components/SliderOrientation.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/Listener.h"

#include <memory>

namespace platform::events {
class MouseEvent;
}

namespace components {

class Slider : public Component {
public:
    static std::shared_ptr<Slider> create(SliderOrientation orientation,
                                          platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                          double y = 0, const platform::events::Listener& handler = {});

    explicit Slider(SliderOrientation orientation = SliderOrientation::HORIZONTAL);
    ~Slider() override;

    void init() override;
    void addChildren() override;
    void draw() override;

    virtual void drawHandle();
    // Places the handle for the current unrounded value, at once.
    virtual void positionHandle();
    virtual void onBackClick(platform::events::MouseEvent& event);
    virtual void onDrag(platform::events::MouseEvent& event);
    virtual void onSlide(platform::events::MouseEvent& event);
    // Ends a drag: removes the stage listeners and stops the framework drag. Dispatches nothing.
    void onDrop(platform::events::Event& event);
    void drop();

    void drawBack();
    // Clamps the value between the two limits, whichever is larger.
    void correctValue();
    void setSliderParams(double minimum, double maximum, double value);

    // The value rounded to the nearest multiple of tick (halves upwards).
    double get_value() const;
    double set_value(double v);
    double get_rawValue() const { return _value; }
    double get_maximum() const { return _max; }
    double set_maximum(double v);
    double get_minimum() const { return _min; }
    double set_minimum(double v);
    double get_tick() const { return _tick; }
    // A tick of 0 or less (or not a number) is refused and logged: the old tick stays.
    double set_tick(double v);
    bool get_backClick() const { return _backClick; }
    bool set_backClick(bool b);
    SliderOrientation get_orientation() const { return _orientation; }

    const platform::display::SpritePtr& handle() const { return _handle; }
    const platform::display::SpritePtr& back() const { return _back; }
    bool isDragging() const { return _dragging; }

    static inline std::shared_ptr<platform::display::BitmapData> circleKnobTex;
    std::shared_ptr<platform::display::Bitmap> circleKnob;

protected:
    // The value for the handle's current place (no clamping, no rounding).
    void valueFromHandle();
    static void makeKnob();

    platform::display::SpritePtr _handle;
    platform::display::SpritePtr _back;
    bool _backClick = true;
    double _value = 0;
    double _max = 100;
    double _min = 0;
    SliderOrientation _orientation = SliderOrientation::HORIZONTAL;
    double _tick = 0.01;
    bool _dragging = false;
    std::weak_ptr<platform::events::EventDispatcher> _dragStage;
};

using SliderPtr = std::shared_ptr<Slider>;

} // namespace components

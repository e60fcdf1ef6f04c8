#pragma once
// One segment of a wheel menu: a ring sector from angle 0 to `arc` between the inner and outer radius, of which
// only the background turns (`rotation`), so the icon stays upright at the middle of the sector. It lights up
// under the pointer and sends "select" when the mouse button is released over it.

#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace platform::events {
class MouseEvent;
}

namespace components {

class ArcButton : public platform::display::Sprite {
public:
    // An icon: nothing, a display object, a text (shown as a label), or a maker of display objects.
    using Icon = std::variant<std::monostate, platform::display::DisplayObjectPtr, std::string,
                              std::function<platform::display::DisplayObjectPtr()>>;

    static std::shared_ptr<ArcButton> create(double arc, double outerRadius, double iconRadius, double innerRadius);
    ArcButton(double arc, double outerRadius, double iconRadius, double innerRadius);

    void drawArc(uint32_t color);
    void setIcon(const Icon& icon);

    void onMouseOver(platform::events::MouseEvent& event);
    void onMouseOut(platform::events::MouseEvent& event);
    void onMouseGoUp(platform::events::MouseEvent& event);

    uint32_t get_color() const { return _color; }
    uint32_t set_color(uint32_t value);
    uint32_t get_borderColor() const { return _borderColor; }
    uint32_t set_borderColor(uint32_t value);
    uint32_t get_highlightColor() const { return _highlightColor; }
    uint32_t set_highlightColor(uint32_t value) { return _highlightColor = value; }
    // The background's rotation alone, in degrees.
    double get_rotation() const { return _bg->rotation(); }
    double set_rotation(double value);

    const platform::display::SpritePtr& iconHolder() const { return _iconHolder; }
    const platform::display::DisplayObjectPtr& icon() const { return _icon; }
    const std::shared_ptr<platform::display::Shape>& background() const { return _bg; }

    int id = 0;

private:
    void init();

    double _arc;
    std::shared_ptr<platform::display::Shape> _bg;
    uint32_t _borderColor;
    uint32_t _color;
    uint32_t _highlightColor;
    platform::display::DisplayObjectPtr _icon;
    platform::display::SpritePtr _iconHolder;
    double _iconRadius;
    double _innerRadius;
    double _outerRadius;
};

using ArcButtonPtr = std::shared_ptr<ArcButton>;

} // namespace components

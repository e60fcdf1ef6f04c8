#pragma once
// The flat rounded button of the HUD (the Alert's button): a rounded rectangle in its own colour under the
// kit's din_ui caption, as wide as the caption plus padding. It looks the same under the pointer and while
// pressed; the kit's theme tiles are hidden.

#include "components/PushButton.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <string>

namespace ui::hud {

class HUDButton : public components::PushButton {
public:
    // Padding left and right of the caption, and the smallest width, pixels.
    static constexpr int W_PAD = 10;
    static constexpr int W_MIN = 40;

    static std::shared_ptr<HUDButton> create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& label,
                                             const platform::events::Listener& clickHandler = {});

    explicit HUDButton(const std::string& label = "");

    void addChildren() override;
    void draw() override;
    void drawFace() override { }
    void onMouseOver(platform::events::MouseEvent& event) override;
    void onMouseOut(platform::events::MouseEvent& event) override;

    // Background colour, 24-bit RGB; repaints at once.
    int get_color() const { return _color; }
    int set_color(int color);
    // Re-measures the caption and resizes the button; call it after changing the label.
    void adjustSize();

    // Corner ellipse width and height, pixels.
    int radius = 8;
    const platform::display::SpritePtr& background() const { return _back; }

protected:
    platform::display::SpritePtr _back;
    int _color = 0x333333;
};

using HUDButtonPtr = std::shared_ptr<HUDButton>;

} // namespace ui::hud

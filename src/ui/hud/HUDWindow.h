#pragma once
// The borderless rounded panel of on-screen game notices (the Alert pop-up, the loading window, the save
// notification): a kit window whose title bar is hidden, so all that shows is its content panel, a rounded
// rectangle in the window colour starting 20 pixels below the window's y. The HUD keeps the game's colours,
// never the editor theme's.

#include "components/NineSlice.h"
#include "components/Panel.h"
#include "components/WindowComponent.h"

#include <memory>
#include <optional>
#include <string>

namespace ui::hud {

class HUDWindow : public components::WindowComponent {
public:
    static constexpr int DEFAULT_COLOR = 0x202020;
    // Corner radius of the background, pixels.
    static constexpr int RADIUS = 8;

    static std::shared_ptr<HUDWindow> create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& title, std::optional<int> color = std::nullopt);

    HUDWindow(const std::string& title, int color = DEFAULT_COLOR);
    void init() override;
    // Builds the content panel over the window's own tile set, then the rest of the window around it.
    void addChildren() override;

    // The window and panel colour; the panel is repainted at once in the new colour.
    int set_bgColor(int color);
    const components::PanelPtr& get_panel() const { return _panel; }
    const components::NineSlicePtr& get_nineSlice() const { return _nineSlice; }

protected:
    components::NineSlicePtr _nineSlice;
};

using HUDWindowPtr = std::shared_ptr<HUDWindow>;

} // namespace ui::hud

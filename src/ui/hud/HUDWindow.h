#pragma once
// The rounded window of on-screen game notices (loading, return hint, the save notification): a kit window
// whose title bar is hidden; the title is kept but not shown. This is the least the world's windows need; the
// HUD widgets grow it.

#include "components/WindowComponent.h"

#include <memory>
#include <optional>
#include <string>

namespace ui::hud {

class HUDWindow : public components::WindowComponent {
public:
    static constexpr int DEFAULT_COLOR = 0x202020;

    static std::shared_ptr<HUDWindow> create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& title, std::optional<int> color = std::nullopt);

    HUDWindow(const std::string& title, int color);
    void init() override;
};

} // namespace ui::hud

#pragma once
// The outlined bar of the HUD (the Bar node): a 2 px frame in `frameColor` through which the game shows, with a
// solid bar in `barColor` inside it whose length follows value / maximum. Default size 100 x 10.

#include "components/ProgressBar.h"

#include <memory>

namespace ui::hud {

class HUDProgressBar : public components::ProgressBar {
public:
    static std::shared_ptr<HUDProgressBar> create(platform::display::DisplayObjectContainer* parent = nullptr,
                                                  double x = 0, double y = 0);

    HUDProgressBar() = default;

    void draw() override;

    // 24-bit RGB colours; the owner sets them, then calls draw.
    int barColor = 0xCCCCCC;
    int frameColor = 0xCCCCCC;
};

using HUDProgressBarPtr = std::shared_ptr<HUDProgressBar>;

} // namespace ui::hud

/*
 * Paints a progress bar as an outline with a filled bar, replacing what the base class drew in the
 * same two shapes.
 */
#include "ui/hud/HUDProgressBar.h"

#include "platform/display/Graphics.h"

#include <cmath>

namespace ui::hud {

std::shared_ptr<HUDProgressBar> HUDProgressBar::create(platform::display::DisplayObjectContainer* parent, double x,
                                                       double y)
{
    return Component::make<HUDProgressBar>(parent, x, y);
}

void HUDProgressBar::draw()
{
    // Position and size lose their fractions before the base class draws, so both passes use whole
    // numbers: 10.7 becomes 10.
    setX(std::trunc(x()));
    setY(std::trunc(y()));
    _width = std::trunc(_width);
    _height = std::trunc(_height);
    ProgressBar::draw();
    auto& back = *_back->graphics();
    back.clear();
    back.lineStyle(2, static_cast<uint32_t>(frameColor) & 0xFFFFFF, 1, true);
    back.drawRect(0, 0, _width, _height);
    auto& bar = *_bar->graphics();
    bar.clear();
    bar.lineStyle(1, static_cast<uint32_t>(barColor) & 0xFFFFFF, 1, true);
    bar.beginFill(static_cast<uint32_t>(barColor) & 0xFFFFFF, 1);
    bar.drawRect(0, 0, _width - 3, _height - 2);
    bar.endFill();
    // Cleared after the base draw, so that no filter set there stays.
    _back->setFilters({});
    _bar->setFilters({});
}

} // namespace ui::hud

/*
 * Builds a window whose surface is a content panel painted from a tile set in the window colour.
 * The constructor makes the tile set first, because addChildren hands it to the panel.
 */
#include "ui/hud/HUDWindow.h"

namespace ui::hud {

std::shared_ptr<HUDWindow> HUDWindow::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& title, std::optional<int> color)
{
    return Component::make<HUDWindow>(parent, x, y, title, color.value_or(DEFAULT_COLOR));
}

HUDWindow::HUDWindow(const std::string& title, int color) : WindowComponent(title)
{
    _color = color;
    _nineSlice = components::NineSlice::create(static_cast<uint32_t>(color), 8, RADIUS);
}

void HUDWindow::init()
{
    WindowComponent::init();
    set_shadow(false);
    if (_titleBar) _titleBar->setVisible(false);
}

void HUDWindow::addChildren()
{
    if (!_panel) _panel = components::Panel::create(nullptr, 0, 20, 100, 100, _nineSlice);
    WindowComponent::addChildren();
}

int HUDWindow::set_bgColor(int color)
{
    if (_panel) _panel->set_color(color);
    set_color(color);
    _nineSlice = components::NineSlice::create(static_cast<uint32_t>(color), 8, RADIUS);
    // The new tile set has to be passed on here, since assigning _nineSlice changes only the
    // window's own pointer.
    if (_panel && _panel->slicedRect) _panel->slicedRect->set_slices(_nineSlice);
    return color;
}

} // namespace ui::hud

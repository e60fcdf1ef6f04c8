#include "ui/hud/HUDWindow.h"

#include "components/Panel.h"

namespace ui::hud {

std::shared_ptr<HUDWindow> HUDWindow::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                             const std::string& title, std::optional<int> color)
{
    auto window = std::make_shared<HUDWindow>(title, color.value_or(DEFAULT_COLOR));
    window->setX(x);
    window->setY(y);
    window->init();
    if (parent) parent->addChild(window);
    return window;
}

HUDWindow::HUDWindow(const std::string& title, int color) : WindowComponent(title)
{
    _color = color;
}

void HUDWindow::init()
{
    WindowComponent::init();
    set_draggable(false);
    set_shadow(false);
    if (_titleBar) _titleBar->setVisible(false);
}

} // namespace ui::hud

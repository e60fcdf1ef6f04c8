/*
 * Builds the bar through Component::make and attaches a valid change handler afterwards, so a
 * change sent during construction does not reach it.
 */
#include "components/VScrollBar.h"

namespace components {

std::shared_ptr<VScrollBar> VScrollBar::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                               const platform::events::Listener& handler)
{
    auto bar = Component::make<VScrollBar>(parent, x, y);
    if (handler.isValid()) bar->addEventListener(platform::events::Event::CHANGE, handler);
    return bar;
}

} // namespace components

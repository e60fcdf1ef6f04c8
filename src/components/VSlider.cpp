/*
 * Makes the slider first and adds a valid handler last, so the handler hears nothing sent while
 * the slider is built.
 */
#include "components/VSlider.h"

namespace components {

std::shared_ptr<VSlider> VSlider::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                         const platform::events::Listener& handler)
{
    auto s = Component::make<VSlider>(parent, x, y);
    if (handler.isValid()) s->addEventListener(platform::events::Event::CHANGE, handler);
    return s;
}

} // namespace components

#pragma once
// The vertical scroll bar, the only kind the program makes.

#include "components/ScrollBar.h"

namespace components {

class VScrollBar : public ScrollBar {
public:
    static std::shared_ptr<VScrollBar> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                              double y = 0, const platform::events::Listener& handler = {});
    VScrollBar() : ScrollBar(SliderOrientation::VERTICAL) { }
};

using VScrollBarPtr = std::shared_ptr<VScrollBar>;

} // namespace components

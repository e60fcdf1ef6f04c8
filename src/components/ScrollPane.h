#pragma once
// A panel whose content scrolls vertically under a scroll bar at its right edge. The owner writes the content's
// height into `contentHeight` and calls `update`. With `dragContent` a press on the pane's background (an
// invisible surface behind the content) drags the content within its range and keeps the bar in step.

#include "components/Panel.h"
#include "components/VScrollBar.h"

#include <memory>

namespace platform::events {
class MouseEvent;
}

namespace components {

class ScrollPane : public Panel {
public:
    static std::shared_ptr<ScrollPane> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                              double y = 0);

    ScrollPane();
    ~ScrollPane() override;

    void init() override;
    void addChildren() override;
    void draw() override;
    void update() { queueDraw(); }

    void onScroll(platform::events::Event& event);
    void onResize(platform::events::Event& event);
    void onMouseGoDown(platform::events::MouseEvent& event);
    void onMouseMove(platform::events::MouseEvent& event);
    void onMouseGoUp(platform::events::MouseEvent& event);

    bool get_dragContent() const { return _dragContent; }
    bool set_dragContent(bool value);
    bool get_autoHideScrollBar() const { return _vScrollbar->get_autoHide(); }
    bool set_autoHideScrollBar(bool value) { return _vScrollbar->set_autoHide(value); }

    const VScrollBarPtr& scrollbar() const { return _vScrollbar; }
    const platform::display::SpritePtr& background() const { return _background; }

    int contentHeight = 0;

protected:
    void endDrag();

    VScrollBarPtr _vScrollbar;
    bool _dragContent = true;
    std::weak_ptr<platform::events::EventDispatcher> _dragStage;
};

using ScrollPanePtr = std::shared_ptr<ScrollPane>;

} // namespace components

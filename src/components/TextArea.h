#pragma once
// A multi-line text box with a vertical scroll bar on its right edge that follows the mouse wheel. The bar's
// range follows the field: first line 1 to the field's last possible first line.

#include "components/Text.h"
#include "components/VScrollBar.h"

#include <memory>
#include <string>

namespace components {

class TextArea : public Text {
public:
    static std::shared_ptr<TextArea> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                            double y = 0, const std::string& text = "");

    explicit TextArea(const std::string& text = "") : Text(text) { }

    void init() override;
    void addChildren() override;
    void draw() override;
    void onChange(platform::events::Event& event) override;
    void onScrollbarScroll(platform::events::Event& event);
    void onMouseWheel(platform::events::Event& event);
    void onTextScrollDelay(platform::events::Event& event);
    // Copies the field's first visible line into the bar (not attached to an event by the box itself).
    void onTextScroll(platform::events::Event& event);
    void updateScrollbar();

    bool get_autoHideScrollBar() const { return _scrollbar->get_autoHide(); }
    bool set_autoHideScrollBar(bool value) { return _scrollbar->set_autoHide(value); }
    const VScrollBarPtr& scrollbar() const { return _scrollbar; }

private:
    VScrollBarPtr _scrollbar;
};

using TextAreaPtr = std::shared_ptr<TextArea>;

} // namespace components

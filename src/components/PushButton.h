#pragma once
// The kit's button: nine-slice tiles with a centred bitmap-font caption; a plain push button or, with
// `toggle`, one that stays selected until pressed again. It raises no event of its own: owners listen for the
// framework's "click" (the factory can register one listener). A press listens on the stage for the release,
// so a release anywhere ends it; a toggle flips only when released over the button, before "click" goes out.

#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/NineSlice.h"
#include "components/SlicedRect.h"
#include "platform/events/Listener.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::events {
class MouseEvent;
}

namespace components {

class PushButton : public Component {
public:
    static std::shared_ptr<PushButton> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                              double y = 0, const std::string& label = "",
                                              const platform::events::Listener& clickHandler = {}, int width = 100,
                                              int height = 20);

    PushButton(const std::string& label = "", int width = 100, int height = 20);
    ~PushButton() override;

    void init() override;
    void addChildren() override;
    void draw() override;

    const std::string& get_label() const { return _labelText; }
    std::string set_label(const std::string& value);
    bool get_selected() const { return _selected; }
    // A button that is not a toggle stores false. Recolours the caption every time.
    bool set_selected(bool value);
    bool get_toggle() const { return _toggle; }
    bool set_toggle(bool value) { return _toggle = value; }
    // Recolours the caption at once; no redraw.
    uint32_t set_textColor(uint32_t value);

    // Hook for subclasses that paint a pressed or selected face; called after every change of _down.
    virtual void drawFace() { }
    virtual void onMouseOver(platform::events::MouseEvent& event);
    virtual void onMouseOut(platform::events::MouseEvent& event);

    const BitmapLabelPtr& caption() const { return _label; }
    bool isOver() const { return _over; }
    bool isDown() const { return _down; }

    platform::geom::Point initialSize;
    bool highlightOnRollover = true;
    NineSlicePtr nineSlicesFace;
    uint32_t highlightTextColor = 0;

protected:
    void onMouseGoDown(platform::events::MouseEvent& event);
    void onMouseGoUp(platform::events::MouseEvent& event);

    BitmapLabelPtr _label;
    std::string _labelText;
    bool _over = false;
    bool _down = false;
    bool _selected = false;
    bool _toggle = false;
    uint32_t _textColor = 0;
    // The stage whose "mouseUp" this press listens on.
    std::weak_ptr<platform::events::EventDispatcher> _upStage;
};

using PushButtonPtr = std::shared_ptr<PushButton>;

} // namespace components

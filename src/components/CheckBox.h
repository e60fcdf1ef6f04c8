#pragma once
// A square box with a caption that flips between selected and clear on each click. It raises no event of its
// own: owners listen for "click" (registered after the box's own handling, so they read the new state). The
// two box pictures are drawn once, by the first check box, in the theme colours of that moment.

#include "components/Component.h"
#include "components/Label.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/Listener.h"

#include <memory>
#include <string>

namespace components {

class CheckBox : public Component {
public:
    static constexpr int SIZE = 24; // side of the box, pixels
    static constexpr int RADIUS = 4; // corner ellipse of the box pictures
    static inline platform::display::BitmapDataPtr buttonBackTex;
    static inline platform::display::BitmapDataPtr buttonFrontTex;

    static std::shared_ptr<CheckBox> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                            double y = 0, const std::string& label = "",
                                            const platform::events::Listener& clickHandler = {});

    explicit CheckBox(const std::string& label = "");

    void init() override;
    void addChildren() override;
    void draw() override;
    bool set_enabled(bool value) override;
    void onClick(platform::events::Event& event);

    const std::string& get_label() const { return _labelText; }
    std::string set_label(const std::string& value);
    bool get_selected() const { return _selected; }
    // Shows or hides the mark at once; no redraw, no event.
    bool set_selected(bool value);

    const LabelPtr& caption() const { return _label; }
    bool isMarkVisible() const { return _button && _button->visible(); }

    int spacing = 8;

private:
    static void drawSharedPictures();

    platform::display::SpritePtr _back;
    platform::display::SpritePtr _button;
    LabelPtr _label;
    std::string _labelText;
    bool _selected = false;
};

using CheckBoxPtr = std::shared_ptr<CheckBox>;

} // namespace components

#pragma once
// A round button with a caption that, once clicked, stays selected and clears every other radio button of the
// same named group. One registry holds every radio button in construction order; groups are equal names. The
// registry refers to its buttons weakly: a button its owner has dropped leaves it and is never reached.

#include "components/Component.h"
#include "components/Label.h"
#include "platform/display/Sprite.h"
#include "platform/events/Listener.h"

#include <memory>
#include <string>
#include <vector>

namespace components {

class RadioButton : public Component {
public:
    static constexpr int SIZE = 10; // radius of the outer circle, pixels

    static std::shared_ptr<RadioButton> create(platform::display::DisplayObjectContainer* parent = nullptr,
                                               double x = 0, double y = 0, const std::string& label = "",
                                               bool checked = false,
                                               const platform::events::Listener& clickHandler = {});

    RadioButton(const std::string& label = "", bool checked = false);

    void init() override;
    void addChildren() override;
    void draw() override;
    void onClick(platform::events::Event& event);

    bool get_selected() const { return _selected; }
    // True clears the rest of the group. No redraw, no event.
    bool set_selected(bool value);
    const std::string& get_label() const { return _labelText; }
    std::string set_label(const std::string& value);
    const std::string& get_groupName() const { return _groupName; }
    // Changes no selection.
    std::string set_groupName(const std::string& value) { return _groupName = value; }

    const LabelPtr& caption() const { return _label; }
    bool isDotVisible() const { return _button && _button->visible(); }

    static void addButton(const std::shared_ptr<RadioButton>& button);
    // Clears every other live button of `button`'s group.
    static void clear(const RadioButton& button);
    // Live buttons in the registry (dropped ones are pruned as the registry grows).
    static size_t registeredCount();

private:
    static std::vector<std::weak_ptr<RadioButton>>& buttons();

    platform::display::SpritePtr _back;
    platform::display::SpritePtr _button;
    bool _selected = false;
    LabelPtr _label;
    std::string _labelText;
    std::string _groupName = "defaultRadioGroup";
    platform::display::SpritePtr _clickableArea;
};

using RadioButtonPtr = std::shared_ptr<RadioButton>;

} // namespace components

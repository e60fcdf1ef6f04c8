/*
 * Keeps at most one button of a group selected by walking a registry shared by all radio buttons
 * of the runtime context. init registers the button and then applies its starting state; a click
 * or set_selected(true) leads to clear, which deselects the others with the same group name. The
 * drawn circle, dot and label lie under a transparent area that takes the mouse.
 */
#include "components/RadioButton.h"

#include "components/Style.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/RuntimeContext.h"

#include <algorithm>

namespace components {

using platform::events::MouseEvent;

namespace {
// The radio buttons made so far (for their groups), per runtime context.
struct RadioRegistry {
    // Weak, so being registered does not keep a button alive; users must lock each entry and
    // expect null.
    std::vector<std::weak_ptr<RadioButton>> buttons;
};
} // namespace

std::vector<std::weak_ptr<RadioButton>>& RadioButton::buttons()
{
    return platform::runtime::RuntimeContext::current().get<RadioRegistry>().buttons;
}

std::shared_ptr<RadioButton> RadioButton::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                                 const std::string& label, bool checked,
                                                 const platform::events::Listener& clickHandler)
{
    auto button = Component::make<RadioButton>(parent, x, y, label, checked);
    if (clickHandler.isValid()) button->addEventListener(MouseEvent::CLICK, clickHandler);
    return button;
}

RadioButton::RadioButton(const std::string& label, bool checked)
{
    _selected = checked;
    _labelText = label;
    _clickableArea = platform::display::Sprite::create();
}

void RadioButton::addButton(const std::shared_ptr<RadioButton>& button)
{
    auto& registry = buttons();
    // Dead entries are dropped whenever a button is added, which keeps the list from growing with
    // buttons long gone.
    registry.erase(std::remove_if(registry.begin(), registry.end(), [](const auto& w) { return w.expired(); }),
                   registry.end());
    registry.push_back(button);
}

size_t RadioButton::registeredCount()
{
    auto& registry = buttons();
    // Counts live buttons only and leaves expired entries in place.
    return size_t(std::count_if(registry.begin(), registry.end(), [](const auto& w) { return !w.expired(); }));
}

void RadioButton::clear(const RadioButton& button)
{
    auto& registry = buttons();
    const size_t count = registry.size();
    // Tests the starting count and the current size, so the index stays in range if the list
    // shrinks, and buttons added meanwhile are not visited.
    for (size_t k = 0; k < count && k < registry.size(); ++k) {
        auto other = registry[k].lock();
        if (!other || other.get() == &button) continue;
        // Passing false does not call clear again, so the walk cannot recurse.
        if (other->_groupName == button._groupName) other->set_selected(false);
    }
}

void RadioButton::init()
{
    // The registry keeps construction order; the shared owner exists from here on.
    addButton(std::static_pointer_cast<RadioButton>(shared_from_this()));
    Component::init();
    setButtonMode(true);
    setUseHandCursor(true);
    // Priority 1 runs this before click listeners of default priority, so a handler given to
    // create already sees the button selected.
    addEventListener(MouseEvent::CLICK, platform::events::Listener::method(this, &RadioButton::onClick), false, 1);
    // Repeats the constructor's state through the setter now that the button is registered: of
    // several made checked in one group, the last one stays selected.
    set_selected(_selected);
}

void RadioButton::addChildren()
{
    _back = platform::display::Sprite::create();
    addChild(_back);
    _button = platform::display::Sprite::create();
    _button->setVisible(false);
    addChild(_button);
    _label = Label::create(this, 0, 0, _labelText);
    _label->set_autoSize(true);
    // Draws at once so that the label is placed and the width and height are known without waiting
    // for a queued draw.
    draw();
    // Added last to lie on top. Alpha 0 hides it but still lets it be hit, so the gap between
    // circle and text is clickable too.
    addChild(_clickableArea);
    _clickableArea->setAlpha(0);
    // Makes the button itself the target of mouse events instead of its parts.
    setMouseChildren(false);
}

void RadioButton::draw()
{
    Component::draw();
    auto& back = *_back->graphics();
    back.clear();
    back.beginFill(Style::BUTTON_BACKGROUND);
    back.drawCircle(SIZE, SIZE, SIZE);
    back.endFill();
    auto& dot = *_button->graphics();
    dot.clear();
    dot.beginFill(Style::RADIO_BUTTON_FACE);
    // Same centre as the back circle with a radius 2 smaller, leaving a ring visible around the
    // dot.
    dot.drawCircle(SIZE, SIZE, SIZE - 2);
    dot.endFill();
    _label->set_x(22);
    _label->set_y((20 - _label->get_height()) / 2);
    _label->set_text(_labelText);
    _label->draw();
    // The size comes from the label, not from setSize: a label 30 wide gives 52 by 20. It is read
    // after the label is drawn with its current text.
    _width = _label->get_width() + 22;
    _height = 20;
    auto& area = *_clickableArea->graphics();
    area.clear();
    area.beginFill(0);
    area.drawRect(0, 0, _width, _height);
    area.endFill();
}

void RadioButton::onClick(platform::events::Event&)
{
    // Sets rather than flips, so clicking a selected button leaves it selected.
    set_selected(true);
}

bool RadioButton::set_selected(bool value)
{
    _selected = value;
    // Before addChildren there is no dot to show; init applies the state again later.
    if (_button) _button->setVisible(value);
    if (value) clear(*this);
    return value;
}

std::string RadioButton::set_label(const std::string& value)
{
    _labelText = value;
    queueDraw();
    return _labelText;
}

} // namespace components

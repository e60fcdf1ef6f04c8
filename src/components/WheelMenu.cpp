/*
 * Builds a ring of arc buttons and keeps a parallel list of item values, matched by index. Each
 * button carries its index as id, and its select event is turned into the menu's own select after
 * the index is stored. Showing the menu registers a mouse-up listener on the stage, and the stage
 * is remembered weakly so that hiding, leaving the stage or destruction can take the listener off
 * again.
 */
#include "components/WheelMenu.h"

#include "components/AppStage.h"
#include "components/Style.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Log.h"

#include <cmath>

namespace components {

using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<WheelMenu> WheelMenu::create(platform::display::DisplayObjectContainer* parent, int numButtons,
                                             double outerRadius, double iconRadius, double innerRadius,
                                             const Listener& handler)
{
    auto menu = std::make_shared<WheelMenu>(numButtons, outerRadius, iconRadius, innerRadius);
    // Added before construct receives the parent, so that being put on the stage there already
    // runs onAddedToStage and leaves the menu hidden.
    menu->addEventListener(Event::ADDED_TO_STAGE, Listener::method(menu.get(), &WheelMenu::onAddedToStage));
    menu->construct(parent, 0, 0);
    if (handler.isValid()) menu->addEventListener(Event::SELECT, handler);
    return menu;
}

// A negative count becomes zero: no buttons are made and setItem rejects every index.
WheelMenu::WheelMenu(int numButtons, double outerRadius, double iconRadius, double innerRadius)
    : _borderColor(Style::BACKGROUND), _color(Style::LABEL_TEXT), _highlightColor(Style::HIGHLIGHT1),
      _iconRadius(iconRadius), _innerRadius(innerRadius), _numButtons(std::max(0, numButtons)),
      _outerRadius(outerRadius)
{
}

WheelMenu::~WheelMenu()
{
    // The listener refers to this object by raw pointer, so it must not outlive the menu. A stage
    // that is already gone yields null from lock and needs no cleanup.
    if (auto stage = _upStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WheelMenu::onStageMouseUp), true);
}

void WheelMenu::init()
{
    Component::init();
    _items.clear();
    makeButtons();
    setFilters({std::make_shared<platform::display::DropShadowFilter>(4, 45, 0, 1, 4, 4, 0.2, 4, false, false, false)});
}

void WheelMenu::makeButtons()
{
    _buttons.clear();
    for (int i = 0; i < _numButtons; ++i) {
        auto button = ArcButton::create(2 * M_PI / _numButtons, _outerRadius, _iconRadius, _innerRadius);
        button->id = i;
        // Four buttons are turned to -90, 0, 90 and 180 degrees.
        button->set_rotation(_startingAngle + 360.0 / _numButtons * i);
        button->addEventListener(Event::SELECT, Listener::method(this, &WheelMenu::onSelect));
        SimpleSprite::addChildAt(button, numChildren());
        _buttons.push_back(button);
    }
}

void WheelMenu::setItem(int index, const ArcButton::Icon& icon, const ItemValue& data)
{
    if (index < 0 || index >= _numButtons) {
        QLOG("ERROR: wheel menu has no segment ", index);
        return;
    }
    _buttons[size_t(index)]->setIcon(icon);
    // The list grows only as far as needed: setting index 5 first gives six entries, with the
    // first five left at their default value.
    if (_items.size() <= size_t(index)) _items.resize(size_t(index) + 1);
    _items[size_t(index)] = data;
}

void WheelMenu::show(std::optional<double> x, std::optional<double> y)
{
    auto* p = parent();
    if (!p) {
        QLOG("ERROR: wheel menu shown without a parent");
        return;
    }
    // This comes before the steps that show the menu, because an added-to-stage event runs hide,
    // which would undo them.
    p->addChild(std::static_pointer_cast<platform::display::DisplayObject>(shared_from_this()));
    if (x && y) {
        set_x(*x);
        set_y(*y);
    } else {
        // Rounds the pointer position to whole pixels, halves upwards: 10.5 becomes 11.
        set_x(std::floor(p->mouseX() + 0.5));
        set_y(std::floor(p->mouseY() + 0.5));
    }
    // Clears the previous choice, so a menu closed without a selection reports index -1 and an
    // empty item.
    _selectedIndex = -1;
    setVisible(true);
    if (auto stage = appStage(this)) {
        stage->addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WheelMenu::onStageMouseUp), true);
        _upStage = stage;
    }
}

void WheelMenu::hide()
{
    setVisible(false);
    // Removal passes the same capture flag as show did, since capture and ordinary listeners are
    // registered separately.
    if (auto stage = _upStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WheelMenu::onStageMouseUp), true);
    _upStage.reset();
}

void WheelMenu::onStageMouseUp(Event&)
{
    hide();
}

void WheelMenu::onAddedToStage(Event&)
{
    hide();
    addEventListener(Event::REMOVED_FROM_STAGE, Listener::method(this, &WheelMenu::onRemovedFromStage));
}

void WheelMenu::onRemovedFromStage(Event&)
{
    if (auto stage = _upStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &WheelMenu::onStageMouseUp), true);
    _upStage.reset();
    removeEventListener(Event::REMOVED_FROM_STAGE, Listener::method(this, &WheelMenu::onRemovedFromStage));
}

void WheelMenu::onSelect(Event& event)
{
    auto* button = dynamic_cast<ArcButton*>(event.target());
    if (!button) return;
    // Stored before dispatching, so handlers can read the selected index and item.
    _selectedIndex = button->id;
    Event select(Event::SELECT);
    dispatchEvent(select);
}

ItemValue WheelMenu::get_selectedItem() const
{
    // A segment beyond the end of the item list gives a default value, just as no selection does.
    if (_selectedIndex < 0 || size_t(_selectedIndex) >= _items.size()) return {};
    return _items[size_t(_selectedIndex)];
}

uint32_t WheelMenu::set_color(uint32_t value)
{
    _color = value;
    for (int i = 0; i < _numButtons; ++i) _buttons[size_t(i)]->set_color(value);
    return value;
}

uint32_t WheelMenu::set_borderColor(uint32_t value)
{
    _borderColor = value;
    for (int i = 0; i < _numButtons; ++i) _buttons[size_t(i)]->set_borderColor(value);
    return value;
}

uint32_t WheelMenu::set_highlightColor(uint32_t value)
{
    _highlightColor = value;
    for (int i = 0; i < _numButtons; ++i) _buttons[size_t(i)]->set_highlightColor(value);
    return value;
}

} // namespace components

/*
 * A row paints itself wholly from stored state: the setters and pointer handlers change a field
 * and queue a draw, which picks the fill and hands the caption to the label. This lets a list
 * reuse one row for many items through set_data.
 */
#include "components/ListItem.h"

#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"

namespace components {

using platform::events::Listener;
using platform::events::MouseEvent;

std::shared_ptr<ListItem> ListItem::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                           const ItemValue& data, int width, int height)
{
    return Component::make<ListItem>(parent, x, y, data, width, height);
}

ListItem::ListItem(const ItemValue& data, int width, int height) : Component(width, height), _data(data) { }

void ListItem::init()
{
    Component::init();
    // Only the over event is watched from the start; onMouseOver adds the out listener and
    // onMouseOut takes it away again.
    addEventListener(MouseEvent::MOUSE_OVER, Listener::method(this, &ListItem::onMouseOver));
}

void ListItem::addChildren()
{
    Component::addChildren();
    _label = Label::create(this, 8, 8);
    _label->draw();
}

void ListItem::draw()
{
    Component::draw();
    auto* g = graphics();
    g->clear();
    const uint32_t fill = _selected ? _selectedColor : (_mouseOver ? _rolloverColor : _defaultColor);
    // The fill comes before the null check, so a row without an item still has a background and an
    // area for the pointer.
    g->beginFill(fill, 1);
    g->drawRect(0, 0, _width, _height);
    g->endFill();
    // Returning here leaves the label's previous caption in place.
    if (_data.isNull()) return;
    // An unchanged caption costs no label draw, as Label::set_text ignores it.
    _label->set_text(_data.caption());
}

void ListItem::onMouseOver(MouseEvent&)
{
    addEventListener(MouseEvent::MOUSE_OUT, Listener::method(this, &ListItem::onMouseOut));
    _mouseOver = true;
    queueDraw();
}

void ListItem::onMouseOut(MouseEvent&)
{
    removeEventListener(MouseEvent::MOUSE_OUT, Listener::method(this, &ListItem::onMouseOut));
    _mouseOver = false;
    queueDraw();
}

const ItemValue& ListItem::set_data(const ItemValue& value)
{
    _data = value;
    queueDraw();
    return _data;
}

bool ListItem::set_selected(bool value)
{
    _selected = value;
    // Queued even for an unchanged value, and List::fillItems calls this for every row it fills.
    queueDraw();
    return value;
}

uint32_t ListItem::set_defaultColor(uint32_t value)
{
    _defaultColor = value;
    queueDraw();
    return value;
}

uint32_t ListItem::set_selectedColor(uint32_t value)
{
    _selectedColor = value;
    queueDraw();
    return value;
}

uint32_t ListItem::set_rolloverColor(uint32_t value)
{
    _rolloverColor = value;
    queueDraw();
    return value;
}

} // namespace components

/*
 * The list shows a window onto its item array: the scroll bar's value, cut to a whole number, is
 * the index of the item in the top row, and row i shows item offset + i. makeListItems fits the
 * height to the items and builds blank rows, then fillItems puts items, colours and selection into
 * them, so it relies on the rows being made first. draw adjusts the panel and scroll bar and fills
 * the rows again. Clicks and the selection setters all end in a "select" event.
 */
#include "components/List.h"

#include "components/Style.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cmath>

namespace components {

using platform::display::DisplayObjectContainer;
using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

namespace {

int initialHeight(const ItemListPtr& items, int height)
{
    // A height of 0 asks for 32 pixels per item and at least one row: three items give 96, a null
    // or empty array 32.
    if (height != 0) return height;
    const size_t n = items ? items->size() : 0;
    return static_cast<int>(32.0 * double(std::max<size_t>(1, n)));
}

} // namespace

std::shared_ptr<List> List::create(DisplayObjectContainer* parent, double x, double y, ItemListPtr items, int width,
                                   int height, PopulateCallback itemPopulateCallback)
{
    return Component::make<List>(parent, x, y, std::move(items), width, height, std::move(itemPopulateCallback));
}

// The height is worked out in the base initialiser, while items is still intact; the body moves it
// away afterwards.
List::List(ItemListPtr items, int width, int height, PopulateCallback itemPopulateCallback)
    : Component(width, initialHeight(items, height))
{
    maxHeight = 300;
    _alternateRows = false;
    _selectedIndex = -1;
    _listItemHeight = 32;
    _defaultColor = Style::LIST_DEFAULT;
    _alternateColor = Style::LIST_ALTERNATE;
    _selectedColor = Style::LIST_SELECTED;
    _rolloverColor = Style::LIST_ROLLOVER;
    _listItemClass = [](DisplayObjectContainer* parent, double x, double y, const ItemValue& data, int w, int h) {
        return ListItem::create(parent, x, y, data, w, h);
    };
    _itemPopulateCallback = std::move(itemPopulateCallback);
    // _items is never null, here or after set_items and removeAll, because itemCount and the row
    // code dereference it unchecked.
    _items = items ? std::move(items) : std::make_shared<ItemList>();
}

void List::init()
{
    Component::init();
    // Written as a negated test so that NaN fails too. One bad dimension replaces both, so a list
    // made with width 0 starts at 100 by 100 before its height is fitted.
    if (!(_width > 0) || !(_height > 0)) setSize(100, 100);
    addEventListener(MouseEvent::MOUSE_WHEEL, Listener::method(this, &List::onMouseWheel));
    addEventListener(Event::RESIZE, Listener::method(this, &List::onResize));
    makeListItems();
    fillItems();
}

void List::addChildren()
{
    Component::addChildren();
    // The panel is added before the scroll bar, which therefore lies on top of it and its rows.
    _panel = Panel::create(this, 0, 0);
    _panel->set_color(int(_defaultColor));
    _itemHolder = platform::display::Sprite::create();
    _panel->content->addChild(_itemHolder);
    _scrollbar = VScrollBar::create(this, 0, 0, Listener::method(this, &List::onScroll));
    _scrollbar->setSliderParams(0, 0, 0);
}

void List::makeListItems()
{
    // This runs whenever the array is found empty, not just once: removeAll or removing the last
    // item calls the callback again at once.
    if (_itemPopulateCallback && _items->empty()) _itemPopulateCallback(*_items);
    // The fitted height replaces whatever was set before. With rows of 32, three items give 96,
    // twenty are cut from 640 to a maxHeight of 300, and an empty list still gets one row.
    set_height(std::min<double>(maxHeight, std::trunc(_listItemHeight * std::max(1, itemCount()))));
    _panel->setSize(_width, _height);
    while (_itemHolder->numChildren() > 0) {
        auto row = _itemHolder->getChildAt(0);
        row->removeEventListener(MouseEvent::CLICK, Listener::method(this, &List::onSelect));
        row->removeEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &List::clickHole));
        _itemHolder->removeChildAt(0);
    }
    // Rounding up makes a row for the part left at the bottom: 300 / 32 is 9.375, so ten rows. An
    // empty list keeps one blank row, which fillItems does not touch.
    int n = int(std::ceil(_height / _listItemHeight));
    n = std::min(n, itemCount());
    n = std::max(n, 1);
    for (int i = 0; i < n; ++i) {
        ListItemPtr row = _listItemClass ? _listItemClass(_itemHolder.get(), 0, i * _listItemHeight, ItemValue(),
                                                          int(_width), int(_listItemHeight))
                                         : nullptr;
        if (!row) {
            QLOG("ERROR: the list's row class made no row");
            break;
        }
        // The row maker takes whole pixels, so a row height of 24.5 reached it as 24; this sets
        // the exact size.
        row->setSize(get_width(), _listItemHeight);
        row->set_defaultColor(_defaultColor);
        row->set_selectedColor(_selectedColor);
        row->set_rolloverColor(_rolloverColor);
        // Priority 1 puts the list ahead of listeners added to the row at the default priority,
        // and both handlers then stop the event before those run.
        row->addEventListener(MouseEvent::CLICK, Listener::method(this, &List::onSelect), false, 1);
        row->addEventListener(MouseEvent::MOUSE_UP, Listener::method(this, &List::clickHole), false, 1);
    }
}

void List::fillItems()
{
    const int offset = int(std::trunc(_scrollbar->get_value()));
    int n = int(std::ceil(_height / _listItemHeight));
    n = std::min(n, itemCount());
    for (int i = 0; i < n; ++i) {
        auto row = std::dynamic_pointer_cast<ListItem>(_itemHolder->getChildAt(i));
        if (!row) {
            QLOG("ERROR! null child in list at index ", i);
            continue;
        }
        const int index = offset + i;
        // At the end of the scroll range the cut-off bottom row can pass the items: with twenty
        // items, height 300 and offset 11, row 9 asks for index 20. It gets a string rather than a
        // null value, because ListItem::draw leaves the caption alone for null and the reused row
        // would keep its old text.
        row->set_data(index >= 0 && index < itemCount() ? (*_items)[size_t(index)] : ItemValue(""));
        if (_alternateRows)
            row->set_defaultColor(index % 2 == 0 ? _defaultColor : _alternateColor);
        else
            row->set_defaultColor(_defaultColor);
        row->set_selected(index == _selectedIndex);
    }
}

void List::scrollToSelection()
{
    const int n = int(std::ceil(_height / _listItemHeight));
    if (_selectedIndex != -1) {
        const double value = _scrollbar->get_value();
        if (value > _selectedIndex) {
            // A selection above the first row does not scroll the list up.
        } else if (value + n < _selectedIndex) {
            // Brings the selection to the last of n rows: with n = 5, value 0 and item 9 selected
            // the value becomes 5, showing items 5 to 9.
            _scrollbar->set_value(_selectedIndex - n + 1);
        }
    } else {
        // With nothing selected, each draw of the list returns to the top. onScroll and
        // onMouseWheel call fillItems directly and queue no list draw themselves.
        _scrollbar->set_value(0);
    }
    fillItems();
}

void List::draw()
{
    Component::draw();
    // Items may have gone since the last draw: index 4 with three items left becomes 2, and an
    // empty list gives -1.
    _selectedIndex = std::min(_selectedIndex, itemCount() - 1);
    _panel->setSize(_width, _height);
    _panel->set_color(int(_defaultColor));
    _panel->draw();
    _scrollbar->set_x(_width - 18);
    _scrollbar->setThumbPercent(_height / (itemCount() * _listItemHeight));
    // Only whole rows count as a page, unlike the rounding up in makeListItems, so the last item
    // can scroll fully into view: height 300 gives a page of 9, and twenty items a maximum of 11.
    const int page = int(std::floor(_height / _listItemHeight));
    _scrollbar->set_maximum(std::max(0, itemCount() - page));
    _scrollbar->set_pageSize(page);
    _scrollbar->set_height(_height);
    _scrollbar->draw();
    scrollToSelection();
}

void List::addItem(const ItemValue& item)
{
    _items->push_back(item);
    // The rows are rebuilt right away; the queued draw is what brings the scroll bar's range and
    // thumb up to the new count.
    queueDraw();
    makeListItems();
    fillItems();
}

void List::addItemAt(const ItemValue& item, int index)
{
    index = std::max(0, index);
    // An index past the end appends, and a negative one inserts at the front.
    index = std::min(itemCount(), index);
    _items->insert(_items->begin() + index, item);
    queueDraw();
    makeListItems();
    fillItems();
}

int List::findItem(const ItemValue& item) const
{
    for (size_t i = 0; i < _items->size(); ++i) {
        if ((*_items)[i].equals(item)) return int(i);
    }
    return -1;
}

void List::removeItem(const ItemValue& item)
{
    const int index = findItem(item);
    if (index >= 0) removeItemAt(index);
}

void List::removeItemAt(int index)
{
    if (index < 0 || index >= itemCount()) return;
    _items->erase(_items->begin() + index);
    queueDraw();
    makeListItems();
    fillItems();
}

void List::removeAll()
{
    // A new array is made instead of clearing the old one, so whoever shares the old array keeps
    // its items.
    _items = std::make_shared<ItemList>();
    queueDraw();
    makeListItems();
    fillItems();
}

int List::set_selectedIndex(int value)
{
    // The caller gets its own argument back even when -1 was stored, so read get_selectedIndex for
    // the real selection.
    _selectedIndex = value >= 0 && value < itemCount() ? value : -1;
    queueDraw();
    Event select(Event::SELECT);
    dispatchEvent(select);
    return value;
}

ItemValue List::get_selectedItem() const
{
    if (_selectedIndex >= 0 && _selectedIndex < itemCount()) return (*_items)[size_t(_selectedIndex)];
    return {};
}

ItemValue List::set_selectedItem(ItemValue item)
{
    // An item that is not in the list clears the selection, as findItem returns -1.
    set_selectedIndex(findItem(item));
    queueDraw();
    Event select(Event::SELECT);
    dispatchEvent(select);
    return item;
}

ItemListPtr List::set_items(ItemListPtr value)
{
    _items = value ? std::move(value) : std::make_shared<ItemList>();
    queueDraw();
    return _items;
}

uint32_t List::set_defaultColor(uint32_t value)
{
    _defaultColor = value;
    // The queued draw recolours the panel and, through fillItems, the rows.
    queueDraw();
    return value;
}

uint32_t List::set_alternateColor(uint32_t value)
{
    _alternateColor = value;
    queueDraw();
    return value;
}

uint32_t List::set_selectedColor(uint32_t value)
{
    _selectedColor = value;
    queueDraw();
    return value;
}

uint32_t List::set_rolloverColor(uint32_t value)
{
    _rolloverColor = value;
    queueDraw();
    return value;
}

bool List::set_alternateRows(bool value)
{
    _alternateRows = value;
    queueDraw();
    return value;
}

double List::set_listItemHeight(double value)
{
    // Row counts divide by this height, so zero, negative and NaN values are refused; the old
    // height stays although the refused value is returned.
    if (!(value > 0)) {
        QLOG("ERROR: list row height must be above 0, got ", value);
        return value;
    }
    _listItemHeight = value;
    makeListItems();
    queueDraw();
    return value;
}

List::ListItemClass List::set_listItemClass(ListItemClass value)
{
    _listItemClass = std::move(value);
    // The new rows are blank until the queued draw fills them.
    makeListItems();
    queueDraw();
    return _listItemClass;
}

void List::onSelect(MouseEvent& event)
{
    auto* target = dynamic_cast<ListItem*>(event.currentTarget());
    if (!target) return;
    // The same rounding as in fillItems, so the click maps to the item the row shows: row 2 at
    // offset 11 is item 13.
    const int offset = int(std::trunc(_scrollbar->get_value()));
    int index = -1;
    for (int i = 0; i < _itemHolder->numChildren(); ++i) {
        if (_itemHolder->getChildAt(i).get() == target) index = i + offset;
    }
    // A blank row past the last item holds nothing to choose.
    if (index < 0 || index >= itemCount()) return;
    // Stored directly rather than through set_selectedIndex, which would queue a list draw and
    // send a "select" of its own; the rows are therefore updated by hand.
    _selectedIndex = index;
    for (int i = 0; i < _itemHolder->numChildren(); ++i) {
        if (auto row = std::dynamic_pointer_cast<ListItem>(_itemHolder->getChildAt(i))) row->set_selected(false);
    }
    target->set_selected(true);
    event.stopImmediatePropagation();
    Event select(Event::SELECT);
    dispatchEvent(select);
}

void List::clickHole(MouseEvent& event)
{
    // The event is stopped at the row and goes no further up, so the slider is told here to let
    // go.
    if (_scrollbar) _scrollbar->slider()->drop();
    event.stopImmediatePropagation();
}

void List::onScroll(Event&)
{
    fillItems();
}

void List::onMouseWheel(MouseEvent& event)
{
    // A delta of 20 is one item, and a positive delta moves towards the start of the list.
    const double step = event.delta() / 20.0;
    QLOG("wheel delta:", step);
    _scrollbar->set_value(_scrollbar->get_value() - step);
    fillItems();
}

void List::onResize(Event&)
{
    // Rows take their width from the list when they are made, so a resize needs new ones.
    makeListItems();
    fillItems();
}

} // namespace components

/*
 * Shows the current choice on a button and opens the list of choices on a layer shared by the
 * whole program. The list is built on the first opening: until then items, index and selected item
 * wait in _items and the pending fields, which is why many methods have two branches. onDropDown()
 * hands the waiting data to the list, which from then on holds the state and is kept between
 * openings. While it is open, a click listener on the stage closes it on outside clicks, and each
 * way of closing must detach that listener again.
 */
#include "components/ComboBox.h"

#include "app/Builder.h"
#include "app/Main.h"
#include "components/AppStage.h"
#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Rectangle.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <cmath>

namespace components {

using platform::display::DisplayObject;
using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

namespace {

// Walks up from the clicked object through its parents, the object itself included; a null target
// or one that is no display object gives false.
bool isWithin(const platform::events::EventDispatcher* target, const DisplayObject* ancestor)
{
    for (auto* o = dynamic_cast<const DisplayObject*>(target); o; o = o->parent()) {
        if (o == ancestor) return true;
    }
    return false;
}

} // namespace

std::shared_ptr<ComboBox> ComboBox::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                           const std::string& defaultLabel, ItemListPtr items, int width, int height)
{
    return Component::make<ComboBox>(parent, x, y, defaultLabel, std::move(items), width, height);
}

ComboBox::ComboBox(const std::string& defaultLabel, ItemListPtr items, int width, int height) : Component(width, height)
{
    if (items) set_numVisibleItems(int(items->size()));
    _openPosition = ComboBoxOpenPosition::BOTTOM;
    _defaultLabel = defaultLabel;
    _items = std::move(items);
    addEventListener(Event::REMOVED_FROM_STAGE, Listener::method(this, &ComboBox::onRemovedFromStage));
}

// An open list hangs from the shared layer, not from this object, so it would stay on screen
// unless taken off here.
ComboBox::~ComboBox()
{
    if (auto stage = _clickStage.lock())
        stage->removeEventListener(MouseEvent::CLICK, Listener::method(this, &ComboBox::onStageClick));
    if (_list) {
        if (auto* parent = _list->parent()) parent->removeChild(_list);
    }
}

platform::display::DisplayObjectContainer* ComboBox::overlay()
{
    if (!app::Main::overlay) {
        // No shell yet: a top layer of its own, last on the root clip, that the shell adopts once it is built.
        auto root = platform::display::Lib::current();
        if (!root) return nullptr;
        app::Main::overlay = platform::display::Sprite::create();
        root->addChild(app::Main::overlay);
    }
    return app::Main::overlay.get();
}

void ComboBox::init()
{
    Component::init();
    // Needs _labelButton, so the children must exist by now.
    setLabelButtonLabel();
}

void ComboBox::addChildren()
{
    Component::addChildren();
    _labelButton = PushButton::create(this, 0, 0, "", Listener::method(this, &ComboBox::onDropDown));
    _dropDownButton = PushButton::create(this, 0, 0, "+", Listener::method(this, &ComboBox::onDropDown));
    // The sides where the two buttons meet are squared so that they read as one control.
    if (_labelButton->slicedRect) {
        _labelButton->slicedRect->corners.topRight = CornerStyle::Square;
        _labelButton->slicedRect->corners.bottomRight = CornerStyle::Square;
        _labelButton->slicedRect->configureCorners();
    }
    if (_dropDownButton->slicedRect) {
        _dropDownButton->slicedRect->corners.topLeft = CornerStyle::Square;
        _dropDownButton->slicedRect->corners.bottomLeft = CornerStyle::Square;
        _dropDownButton->slicedRect->configureCorners();
    }
}

void ComboBox::draw()
{
    Component::draw();
    // The extra pixel makes the buttons overlap: at 100 by 32 the label button covers 0 to 69 and
    // the other starts at 68.
    _labelButton->setSize(_width - _height + 1, _height);
    _labelButton->draw();
    _dropDownButton->setSize(_height, _height);
    _dropDownButton->draw();
    _dropDownButton->set_x(_width - _height);
}

// Picks the text in this order: the one given, the caption of the selected item, the pending
// item's text, the default label. Before the list exists get_selectedItem() already returns the
// pending item.
void ComboBox::setLabelButtonLabel(const std::optional<std::string>& text)
{
    if (text) {
        _labelButton->set_label(*text);
        return;
    }
    ItemValue selection = get_selectedItem();
    if (selection.isNull()) {
        _labelButton->set_label(_pendingSelectedItem.isNull() ? _defaultLabel : _pendingSelectedItem.text());
        return;
    }
    _labelButton->set_label(selection.caption());
}

void ComboBox::addItem(const ItemValue& item)
{
    if (!_list) {
        _pendingItems.push_back(item);
        return;
    }
    _list->addItem(item);
    updateSize();
}

void ComboBox::addItemAt(const ItemValue& item, int index)
{
    if (!_list) {
        QLOG("ERROR - LIST IS NULL! add to pending item");
        _pendingItems.push_back(item);
        return;
    }
    _list->addItemAt(item, index);
    updateSize();
}

// Removes the first match only. Before the list exists this edits the very item list that was
// handed in, not a copy.
void ComboBox::removeItem(const ItemValue& item)
{
    if (!_list) {
        // The constructor's items first, then the pending ones: the order the list will hold them in.
        if (_items) {
            auto it = std::find_if(_items->begin(), _items->end(), [&](const ItemValue& v) { return v.equals(item); });
            if (it != _items->end()) {
                _items->erase(it);
                return;
            }
        }
        auto it = std::find_if(_pendingItems.begin(), _pendingItems.end(),
                               [&](const ItemValue& v) { return v.equals(item); });
        if (it != _pendingItems.end()) _pendingItems.erase(it);
        return;
    }
    _list->removeItem(item);
    updateSize();
}

void ComboBox::removeItemAt(int index)
{
    if (!_list) {
        if (index < 0) return;
        const int given = _items ? int(_items->size()) : 0;
        if (index < given) {
            _items->erase(_items->begin() + index);
        } else if (index - given < int(_pendingItems.size())) {
            // Pending items count on from the given ones: with 3 given, index 4 is pending item 1.
            // An index past both is ignored.
            _pendingItems.erase(_pendingItems.begin() + (index - given));
        }
        return;
    }
    _list->removeItemAt(index);
    updateSize();
}

void ComboBox::removeAll()
{
    if (!_pendingItems.empty()) _pendingItems = ItemList();
    if (!_list) return;
    _list->removeAll();
    updateSize();
}

// Needs _list. An empty list still counts as one row, because set_numVisibleItems() raises 0 to 1.
void ComboBox::updateSize()
{
    set_numVisibleItems(std::min(16, int(_list->get_items()->size())));
}

int ComboBox::get_selectedIndex() const
{
    return _list ? _list->get_selectedIndex() : _pendingSelectedIndex;
}

int ComboBox::set_selectedIndex(int value)
{
    if (!_list) {
        _pendingSelectedIndex = value;
        return value;
    }
    _pendingSelectedIndex = -1;
    _list->set_selectedIndex(value);
    setLabelButtonLabel();
    return value;
}

ItemValue ComboBox::get_selectedItem() const
{
    return _list ? _list->get_selectedItem() : _pendingSelectedItem;
}

ItemValue ComboBox::set_selectedItem(ItemValue item)
{
    if (!_list) {
        _pendingSelectedItem = item;
    } else {
        // Cleared so that setLabelButtonLabel() cannot fall back to an outdated item when the list
        // has no selection.
        _pendingSelectedItem = ItemValue();
        _list->set_selectedItem(item);
    }
    setLabelButtonLabel();
    return item;
}

int ComboBox::set_numVisibleItems(int value)
{
    _numVisibleItems = std::max(1, value);
    queueDraw();
    return value;
}

std::string ComboBox::set_defaultLabel(const std::string& text)
{
    _defaultLabel = text;
    setLabelButtonLabel();
    return text;
}

// Before the first opening this covers only the given items, not the pending ones, and may be
// null.
ItemListPtr ComboBox::get_items() const
{
    if (_list) return _list->get_items();
    return _items;
}

ItemListPtr ComboBox::set_items(ItemListPtr value)
{
    if (_list)
        _list->set_items(value);
    else
        _items = value;
    return value;
}

bool ComboBox::set_alternateRows(bool value)
{
    if (_list) _list->set_alternateRows(value);
    return value;
}

double ComboBox::set_listItemHeight(double value)
{
    if (_list) _list->set_listItemHeight(value);
    queueDraw();
    return value;
}

bool ComboBox::set_autoHideScrollBar(bool value)
{
    if (_list) _list->set_autoHideScrollBar(value);
    queueDraw();
    return value;
}

// Keeps the stage it attached to, since by the time of removal appStage() may no longer lead to
// it.
void ComboBox::listenOnStage(bool on)
{
    if (on) {
        if (auto stage = appStage(this)) {
            stage->addEventListener(MouseEvent::CLICK, Listener::method(this, &ComboBox::onStageClick));
            _clickStage = stage;
        }
    } else {
        if (auto stage = _clickStage.lock())
            stage->removeEventListener(MouseEvent::CLICK, Listener::method(this, &ComboBox::onStageClick));
        _clickStage.reset();
    }
}

void ComboBox::onDropDown(Event&)
{
    auto self = weak_from_this().lock();
    if (!_list) {
        _list = List::create(nullptr, 0, 0, _items, int(_width), 0, itemPopulateCallback);
        // High enough for the visible rows, up to maxListHeight: 5 rows of 20 give 100 if the
        // limit allows.
        _list->maxHeight = int(std::min<double>(maxListHeight, _numVisibleItems * _list->get_listItemHeight()));
        _list->setSize(_width, std::min<double>(_list->get_height(), _numVisibleItems * _list->get_listItemHeight()));
        _list->set_autoHideScrollBar(true);
        _list->addEventListener(Event::SELECT, Listener::method(this, &ComboBox::onSelect));
        // _list is set by now, so addItem() passes each item on rather than queueing it again.
        // Items go before the selection, which refers to them.
        while (!_pendingItems.empty()) {
            ItemValue item = _pendingItems.front();
            _pendingItems.erase(_pendingItems.begin());
            addItem(item);
        }
        // A pending index takes precedence over a pending item.
        if (_pendingSelectedIndex > -1)
            set_selectedIndex(_pendingSelectedIndex);
        else if (!_pendingSelectedItem.isNull())
            set_selectedItem(_pendingSelectedItem);
    }
    // Toggled after the replay: should that raise a select event, onSelect() clears _open first
    // and the list still opens.
    _open = !_open;
    if (_open) {
        // Below the box by its own height, or above it by the height of the visible rows: 5 rows
        // of 20 give -100.
        const double y =
            _openPosition == ComboBoxOpenPosition::BOTTOM ? _height : -(_numVisibleItems * _list->get_listItemHeight());
        platform::geom::Point p = localToGlobal(platform::geom::Point(0, y));
        const double density = app::Builder::screenDensity;
        // Scales the position down for the layer, so 300 at density 2 becomes 150. onStageClick()
        // applies the same division, and the two must agree for its hit test to work.
        if (density > 1) {
            p.x /= density;
            p.y /= density;
        }
        QLOG("OPEN LIST at x:", p.x, " y:", p.y, " dens:", density);
        _list->move(p.x, p.y);
        if (auto* layer = overlay()) layer->addChild(_list);
        _dropDownButton->set_label("-");
        listenOnStage(true);
    } else {
        removeList();
    }
}

// Takes the list off the layer but keeps the object, so its items and selection are there at the
// next opening. Does nothing before the list exists.
void ComboBox::removeList()
{
    if (!_list) return;
    if (app::Main::overlay && app::Main::overlay->contains(_list.get())) app::Main::overlay->removeChild(_list);
    listenOnStage(false);
    _dropDownButton->set_label("+");
    _open = false;
}

void ComboBox::onStageClick(MouseEvent& event)
{
    // These clicks belong to onDropDown(), which does its own opening and closing.
    if (isWithin(event.target(), _dropDownButton.get()) || isWithin(event.target(), _labelButton.get())) return;
    if (!_list) return;
    // The area takes in 32 units above the list: with a list at y 200 and 100 high, clicks from
    // 168 to 300 leave it open.
    platform::geom::Rectangle area(_list->x(), _list->y() - 32, _list->get_width(), _list->get_height() + 32);
    double x = event.stageX();
    double y = event.stageY();
    const double density = app::Builder::screenDensity;
    if (density > 1) {
        x /= density;
        y /= density;
    }
    if (area.contains(x, y)) return;
    removeList();
    // The click that closes the list is used up: listeners that would run after this one do not
    // get it.
    event.stopImmediatePropagation();
}

void ComboBox::onSelect(Event& event)
{
    auto self = weak_from_this().lock();
    _open = false;
    _dropDownButton->set_label("+");
    if (app::Main::overlay && app::Main::overlay->contains(_list.get())) app::Main::overlay->removeChild(_list);
    // The choice closed the list: the stage click listener goes with it, so the next click elsewhere reaches
    // every other listener.
    listenOnStage(false);
    // Updated before the event is passed on, so that handlers find the list closed and the new
    // caption set.
    setLabelButtonLabel();
    dispatchEvent(event);
}

// The list is no child of the combo box, so it would not leave the screen along with it.
void ComboBox::onRemovedFromStage(Event&)
{
    removeList();
}

} // namespace components

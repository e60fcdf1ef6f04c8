#pragma once
// A scrolling list of items: a panel with a column of rows of one height and a vertical scroll bar. Only as many
// rows as fit are made (one per item at most, at least one); scrolling hands the same rows other items. The list
// sizes its height to its items up to `maxHeight`, selects by click ("select"), highlights the row under the
// pointer, can stripe its rows and scrolls with the mouse wheel. It keeps the very item array it is given.

#include "components/Component.h"
#include "components/ItemValue.h"
#include "components/ListItem.h"
#include "components/Panel.h"
#include "components/VScrollBar.h"
#include "platform/display/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::events {
class MouseEvent;
}

namespace components {

class List : public Component {
public:
    // Makes a row: (parent, x, y, data, width, height), like ListItem::create.
    using ListItemClass = std::function<ListItemPtr(platform::display::DisplayObjectContainer*, double, double,
                                                    const ItemValue&, int, int)>;
    using PopulateCallback = std::function<void(ItemList&)>;

    static std::shared_ptr<List> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                        double y = 0, ItemListPtr items = nullptr, int width = 0, int height = 0,
                                        PopulateCallback itemPopulateCallback = nullptr);

    List(ItemListPtr items = nullptr, int width = 0, int height = 0, PopulateCallback itemPopulateCallback = nullptr);

    void init() override;
    void addChildren() override;
    void draw() override;

    void makeListItems();
    void fillItems();
    void scrollToSelection();

    void addItem(const ItemValue& item);
    void addItemAt(const ItemValue& item, int index);
    void removeItem(const ItemValue& item);
    void removeItemAt(int index);
    void removeAll();

    int get_selectedIndex() const { return _selectedIndex; }
    // Stores -1 for an index outside the items; always sends "select".
    int set_selectedIndex(int value);
    ItemValue get_selectedItem() const;
    // Sends "select" twice. Takes its own copy: "select" listeners may change the items an argument refers into.
    ItemValue set_selectedItem(ItemValue item);
    const ItemListPtr& get_items() const { return _items; }
    ItemListPtr set_items(ItemListPtr value);
    uint32_t get_defaultColor() const { return _defaultColor; }
    uint32_t set_defaultColor(uint32_t value);
    uint32_t get_alternateColor() const { return _alternateColor; }
    uint32_t set_alternateColor(uint32_t value);
    uint32_t get_selectedColor() const { return _selectedColor; }
    uint32_t set_selectedColor(uint32_t value);
    uint32_t get_rolloverColor() const { return _rolloverColor; }
    uint32_t set_rolloverColor(uint32_t value);
    bool get_alternateRows() const { return _alternateRows; }
    bool set_alternateRows(bool value);
    double get_listItemHeight() const { return _listItemHeight; }
    double set_listItemHeight(double value);
    const ListItemClass& get_listItemClass() const { return _listItemClass; }
    ListItemClass set_listItemClass(ListItemClass value);
    bool get_autoHideScrollBar() const { return _scrollbar->get_autoHide(); }
    bool set_autoHideScrollBar(bool value) { return _scrollbar->set_autoHide(value); }

    const VScrollBarPtr& scrollbar() const { return _scrollbar; }
    const platform::display::SpritePtr& itemHolder() const { return _itemHolder; }
    const PanelPtr& panel() const { return _panel; }

    void onSelect(platform::events::MouseEvent& event);
    void clickHole(platform::events::MouseEvent& event);
    void onScroll(platform::events::Event& event);
    void onMouseWheel(platform::events::MouseEvent& event);
    void onResize(platform::events::Event& event);

    int maxHeight = 300;

protected:
    int itemCount() const { return static_cast<int>(_items->size()); }
    int findItem(const ItemValue& item) const;

    ItemListPtr _items;
    platform::display::SpritePtr _itemHolder;
    PanelPtr _panel;
    double _listItemHeight = 32;
    ListItemClass _listItemClass;
    VScrollBarPtr _scrollbar;
    int _selectedIndex = -1;
    uint32_t _defaultColor;
    uint32_t _alternateColor;
    uint32_t _selectedColor;
    uint32_t _rolloverColor;
    bool _alternateRows = false;
    PopulateCallback _itemPopulateCallback;
};

using ListPtr = std::shared_ptr<List>;

} // namespace components

#pragma once
// A drop-down selector: a wide label button showing the choice (or a default text) and a square "+"/"-" button.
// A click on either opens a list on the program's top layer (Main::overlay, design pixels) below or above the
// box; choosing a row closes it, shows the choice and passes the list's "select" on; a click elsewhere on the
// stage closes it. The list is made at the first opening: until then added items and a requested selection wait
// as pending values (item and selection calls act on them), and are handed to the list when it is made.

#include "components/ComboBoxOpenPosition.h"
#include "components/Component.h"
#include "components/ItemValue.h"
#include "components/List.h"
#include "components/PushButton.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::events {
class MouseEvent;
}

namespace components {

class ComboBox : public Component {
public:
    static std::shared_ptr<ComboBox> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                            double y = 0, const std::string& defaultLabel = "",
                                            ItemListPtr items = nullptr, int width = 100, int height = 20);

    ComboBox(const std::string& defaultLabel = "", ItemListPtr items = nullptr, int width = 100, int height = 20);
    ~ComboBox() override;

    void init() override;
    void addChildren() override;
    void draw() override;

    void setLabelButtonLabel(const std::optional<std::string>& text = std::nullopt);
    void addItem(const ItemValue& item);
    void addItemAt(const ItemValue& item, int index);
    void removeItem(const ItemValue& item);
    void removeItemAt(int index);
    void removeAll();
    void updateSize();
    // Closes an open list.
    void removeList();

    int get_selectedIndex() const;
    int set_selectedIndex(int value);
    ItemValue get_selectedItem() const;
    // Takes its own copy: the opening passes the pending item, which this clears before handing it to the list.
    ItemValue set_selectedItem(ItemValue item);
    int get_numVisibleItems() const { return _numVisibleItems; }
    int set_numVisibleItems(int value);
    const std::string& get_defaultLabel() const { return _defaultLabel; }
    std::string set_defaultLabel(const std::string& text);
    ComboBoxOpenPosition get_openPosition() const { return _openPosition; }
    ComboBoxOpenPosition set_openPosition(ComboBoxOpenPosition value) { return _openPosition = value; }
    bool isOpen() const { return _open; }

    // Before the first opening these act on the pending items (items) or do nothing (list looks).
    ItemListPtr get_items() const;
    ItemListPtr set_items(ItemListPtr value);
    bool get_alternateRows() const { return _list ? _list->get_alternateRows() : false; }
    bool set_alternateRows(bool value);
    double get_listItemHeight() const { return _list ? _list->get_listItemHeight() : 32; }
    double set_listItemHeight(double value);
    bool get_autoHideScrollBar() const { return _list ? _list->get_autoHideScrollBar() : true; }
    bool set_autoHideScrollBar(bool value);

    const ListPtr& list() const { return _list; }
    const PushButtonPtr& labelButton() const { return _labelButton; }
    const PushButtonPtr& dropDownButton() const { return _dropDownButton; }
    const ItemList& pendingItems() const { return _pendingItems; }

    void onDropDown(platform::events::Event& event);
    void onStageClick(platform::events::MouseEvent& event);
    void onSelect(platform::events::Event& event);
    void onRemovedFromStage(platform::events::Event& event);

    List::PopulateCallback itemPopulateCallback;
    int maxListHeight = 300;

protected:
    void listenOnStage(bool on);
    static platform::display::DisplayObjectContainer* overlay();

    std::string _defaultLabel;
    PushButtonPtr _dropDownButton;
    ItemListPtr _items;
    PushButtonPtr _labelButton;
    ListPtr _list;
    int _numVisibleItems = 6;
    bool _open = false;
    ComboBoxOpenPosition _openPosition = ComboBoxOpenPosition::BOTTOM;
    int _pendingSelectedIndex = -1;
    ItemValue _pendingSelectedItem;
    ItemList _pendingItems;
    std::weak_ptr<platform::events::EventDispatcher> _clickStage;
};

using ComboBoxPtr = std::shared_ptr<ComboBox>;

} // namespace components

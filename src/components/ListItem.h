#pragma once
// One row of a list: a filled rectangle (which also takes the pointer) with a label showing the row's item. The
// fill is the selected colour, else the roll-over colour while the pointer is over the row, else the default.

#include "components/Component.h"
#include "components/ItemValue.h"
#include "components/Label.h"

#include <cstdint>
#include <memory>

namespace platform::events {
class MouseEvent;
}

namespace components {

class ListItem : public Component {
public:
    static std::shared_ptr<ListItem> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                            double y = 0, const ItemValue& data = {}, int width = 0, int height = 0);

    ListItem(const ItemValue& data = {}, int width = 0, int height = 0);

    void init() override;
    void addChildren() override;
    void draw() override;

    void onMouseOver(platform::events::MouseEvent& event);
    void onMouseOut(platform::events::MouseEvent& event);

    const ItemValue& get_data() const { return _data; }
    const ItemValue& set_data(const ItemValue& value);
    bool get_selected() const { return _selected; }
    bool set_selected(bool value);
    uint32_t get_defaultColor() const { return _defaultColor; }
    uint32_t set_defaultColor(uint32_t value);
    uint32_t get_selectedColor() const { return _selectedColor; }
    uint32_t set_selectedColor(uint32_t value);
    uint32_t get_rolloverColor() const { return _rolloverColor; }
    uint32_t set_rolloverColor(uint32_t value);
    bool isMouseOver() const { return _mouseOver; }
    const LabelPtr& label() const { return _label; }

protected:
    ItemValue _data;
    LabelPtr _label;
    uint32_t _defaultColor = 0xFFFFFF;
    uint32_t _selectedColor = 0xDDDDDD;
    uint32_t _rolloverColor = 0xEEEEEE;
    bool _selected = false;
    bool _mouseOver = false;
};

using ListItemPtr = std::shared_ptr<ListItem>;

} // namespace components

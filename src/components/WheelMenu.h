#pragma once
// A radial pop-up menu of equal segments around its position, segment 0 starting straight up and the others
// following clockwise. `show` puts it at the pointer (or a given point) on top of its parent; the next mouse
// button release anywhere hides it (a capture listener on the stage), and a release over a segment also chooses
// it: the menu then sends "select" with selectedIndex and selectedItem set.

#include "components/ArcButton.h"
#include "components/Component.h"
#include "components/ItemValue.h"
#include "platform/events/Listener.h"

#include <memory>
#include <optional>
#include <vector>

namespace components {

class WheelMenu : public Component {
public:
    static std::shared_ptr<WheelMenu> create(platform::display::DisplayObjectContainer* parent, int numButtons,
                                             double outerRadius = 80, double iconRadius = 60, double innerRadius = 10,
                                             const platform::events::Listener& handler = {});

    WheelMenu(int numButtons, double outerRadius = 80, double iconRadius = 60, double innerRadius = 10);
    ~WheelMenu() override;

    void init() override;
    void makeButtons();
    // An index outside the segments is logged and ignored.
    void setItem(int index, const ArcButton::Icon& icon, const ItemValue& data);
    // Without a point, at the parent's pointer position; without a parent, nothing happens.
    void show(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);
    void hide();

    void onStageMouseUp(platform::events::Event& event);
    void onAddedToStage(platform::events::Event& event);
    void onRemovedFromStage(platform::events::Event& event);
    void onSelect(platform::events::Event& event);

    int get_selectedIndex() const { return _selectedIndex; }
    ItemValue get_selectedItem() const;
    uint32_t get_color() const { return _color; }
    uint32_t set_color(uint32_t value);
    uint32_t get_borderColor() const { return _borderColor; }
    uint32_t set_borderColor(uint32_t value);
    uint32_t get_highlightColor() const { return _highlightColor; }
    uint32_t set_highlightColor(uint32_t value);
    const std::vector<ArcButtonPtr>& buttons() const { return _buttons; }

protected:
    uint32_t _borderColor;
    std::vector<ArcButtonPtr> _buttons;
    uint32_t _color;
    uint32_t _highlightColor;
    double _iconRadius;
    double _innerRadius;
    std::vector<ItemValue> _items;
    int _numButtons;
    double _outerRadius;
    int _selectedIndex = -1;
    double _startingAngle = -90;
    std::weak_ptr<platform::events::EventDispatcher> _upStage;
};

using WheelMenuPtr = std::shared_ptr<WheelMenu>;

} // namespace components

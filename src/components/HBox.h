#pragma once
// A row: children left to right with `spacing` between them, optionally aligned top, bottom or middle. Hidden
// children take no room (but still count for one gap). Lays itself out on every insertion and removal and when
// a child dispatches "resize", and announces its own new size with "resize" after every layout.

#include "components/Component.h"

#include <memory>
#include <string>

namespace components {

class HBox : public Component {
public:
    static inline const std::string TOP = "top";
    static inline const std::string BOTTOM = "bottom";
    static inline const std::string MIDDLE = "middle";
    static inline const std::string NONE = "none";

    static std::shared_ptr<HBox> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                        double y = 0);
    HBox() = default;

    platform::display::DisplayObjectPtr addChild(platform::display::DisplayObjectPtr child) override;
    platform::display::DisplayObjectPtr addChildAt(platform::display::DisplayObjectPtr child, int index) override;
    platform::display::DisplayObjectPtr removeChild(platform::display::DisplayObjectPtr child) override;
    // A position that names no child removes nothing, returns null and lays nothing out.
    platform::display::DisplayObjectPtr removeChildAt(int index);
    void draw() override;
    void doAlignment();
    void onResize(platform::events::Event& event);

    double get_spacing() const { return _spacing; }
    double set_spacing(double value);
    const std::string& get_alignment() const { return _alignment; }
    std::string set_alignment(const std::string& value);

    bool debug = false;

protected:
    double _spacing = 5;
    std::string _alignment = NONE;
};

using HBoxPtr = std::shared_ptr<HBox>;

} // namespace components

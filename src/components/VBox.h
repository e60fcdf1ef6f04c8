#pragma once
// A column: children top to bottom with `spacing` between them, optionally aligned left, right or centre.
// Hidden children take no room but are moved and count for one gap. Lays itself out on every insertion and
// removal and when a child dispatches "resize"; it announces nothing itself.

#include "components/Component.h"

#include <memory>
#include <string>

namespace components {

class VBox : public Component {
public:
    static inline const std::string LEFT = "left";
    static inline const std::string RIGHT = "right";
    static inline const std::string CENTER = "center";
    static inline const std::string NONE = "none";

    static std::shared_ptr<VBox> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                        double y = 0);
    VBox() = default;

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

using VBoxPtr = std::shared_ptr<VBox>;

} // namespace components

#pragma once
// The kit's window: a title bar (title label, grip lines, optional close button, optional minimize arrow) above a
// content panel that receives the window's children. Pressing the title bar sends "select" and, while the window
// is draggable, brings it to the front and drags it until the next release anywhere. Minimizing takes the content
// panel off the window ("resize"). A window built without a title has only its content panel.

#include "components/Component.h"
#include "components/Label.h"
#include "components/Panel.h"
#include "components/PushButton.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Point.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::events {
class MouseEvent;
}

namespace components {

class WindowComponent : public Component {
public:
    // A null title (std::nullopt) builds a window without title bar.
    static std::shared_ptr<WindowComponent> create(platform::display::DisplayObjectContainer* parent = nullptr,
                                                   double x = 0, double y = 0,
                                                   std::optional<std::string> title = std::nullopt, int width = 10,
                                                   int height = 10);

    WindowComponent(std::optional<std::string> title = std::nullopt, int width = 10, int height = 10);
    ~WindowComponent() override;

    void init() override;
    void addChildren() override;
    void draw() override;
    double height() const override;
    // Into the content panel's content.
    platform::display::DisplayObjectPtr addChild(platform::display::DisplayObjectPtr child) override;
    // Onto the window itself, above everything in it, unclipped.
    platform::display::DisplayObjectPtr addRawChild(platform::display::DisplayObjectPtr child);

    virtual void onMouseGoDown(platform::events::MouseEvent& event);
    virtual void onClose(platform::events::Event& event);
    void onMouseGoUp(platform::events::MouseEvent& event);
    void onMouseGoOver(platform::events::MouseEvent& event);
    void onMouseGoOut(platform::events::MouseEvent& event);
    void onMinimize(platform::events::MouseEvent& event);

    bool get_shadow() const { return _shadow; }
    bool set_shadow(bool value) { return _shadow = value; }
    int get_color() const { return _color; }
    int set_color(int value);
    const std::optional<std::string>& get_title() const { return _title; }
    std::optional<std::string> set_title(std::optional<std::string> value);
    platform::display::SpritePtr get_content() const { return _panel ? _panel->content : nullptr; }
    bool get_draggable() const { return _draggable; }
    bool set_draggable(bool value) { return _draggable = value; }
    bool get_hasMinimizeButton() const { return _hasMinimizeButton; }
    bool set_hasMinimizeButton(bool value);
    bool get_minimized() const { return _minimized; }
    bool set_minimized(bool value);
    bool get_hasCloseButton() const { return _hasCloseButton; }
    bool set_hasCloseButton(bool value);
    const PanelPtr& get_titleBar() const { return _titleBar; }
    PanelPtr set_titleBar(PanelPtr value) { return _titleBar = std::move(value); }
    const std::shared_ptr<platform::display::Shape>& get_grips() const { return _grips; }

    const PanelPtr& panel() const { return _panel; }
    const LabelPtr& titleLabel() const { return _titleLabel; }
    const PushButtonPtr& closeButton() const { return _closeButton; }
    const platform::display::SpritePtr& minimizeButton() const { return _minimizeButton; }

protected:
    std::optional<std::string> _title;
    PanelPtr _titleBar;
    LabelPtr _titleLabel;
    PanelPtr _panel;
    int _color = -1;
    bool _shadow = true;
    bool _draggable = true;
    platform::display::SpritePtr _minimizeButton;
    bool _hasMinimizeButton = false;
    bool _minimized = false;
    bool _hasCloseButton = false;
    PushButtonPtr _closeButton;
    std::shared_ptr<platform::display::Shape> _grips;
    platform::geom::Point initialSize;
    std::weak_ptr<platform::events::EventDispatcher> _dragStage;
};

using WindowComponentPtr = std::shared_ptr<WindowComponent>;

} // namespace components

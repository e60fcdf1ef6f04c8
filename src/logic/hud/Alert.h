#pragma once
// The HUD pop-up node: a rounded window with a header, a message and one button, shown on "show"; the button's
// click fires "click" with the entity and value of the signal that opened it. All entities of the class share
// the one pop-up: while it is open further "show" signals are dropped, not queued. The game runs on behind it.

#include "components/Label.h"
#include "components/VBox.h"
#include "logic/hud/UINode.h"
#include "ui/hud/HUDButton.h"
#include "ui/hud/HUDWindow.h"

#include <memory>
#include <optional>
#include <string>

namespace logic::hud {

class Alert : public UINode {
public:
    static inline const std::string TYPE = "logic.hud.Alert";
    // Room left and right of the content, and the pop-up's height, pixels.
    static constexpr int W_PAD = 20;
    static constexpr int HEIGHT = 110;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool editing) override;
    void createComponent() override;
    void destroyComponent() override;
    // The button's click handler.
    void close(platform::events::Event& event) override;
    // Sizes the pop-up to its content and centres it in the view.
    void align();

    const std::optional<std::string>& get_header() const { return headerText; }
    std::optional<std::string> set_header(std::optional<std::string> value);
    const std::optional<std::string>& get_message() const { return messageText; }
    std::optional<std::string> set_message(std::optional<std::string> value);
    const std::optional<std::string>& get_buttonLabel() const { return okText; }
    std::optional<std::string> set_buttonLabel(std::optional<std::string> value);
    int get_bgColor() const { return _bgColor; }
    int set_bgColor(int value);
    int get_btnColor() const { return _btnColor; }
    int set_btnColor(int value);
    int get_textColor() const { return _textColor; }
    int set_textColor(int value);

    // Open: a "show" was taken and the button not yet clicked.
    bool isOpen() const { return _open; }
    std::shared_ptr<core::IEntity> get_triggerEntity() const { return triggerEntity.lock(); }
    int get_triggerValue() const { return triggerValue; }
    const std::shared_ptr<ui::hud::HUDWindow>& window() const { return _window; }
    const ::components::LabelPtr& headerLabel() const { return _header; }
    const ::components::LabelPtr& messageLabel() const { return _message; }
    const ui::hud::HUDButtonPtr& button() const { return ok; }

private:
    std::optional<std::string> headerText = std::string("Title Message");
    std::optional<std::string> messageText = std::string("Body Message");
    std::optional<std::string> okText = std::string("Button Message");
    int _bgColor = 0x202020;
    int _btnColor = 0x666666;
    int _textColor = 0xCCCCCC;
    // The entity whose signal opened the pop-up: followed, never kept alive.
    std::weak_ptr<core::IEntity> triggerEntity;
    bool _open = false;
    int triggerValue = 0;

    std::shared_ptr<ui::hud::HUDWindow> _window;
    ::components::VBoxPtr _box;
    ::components::LabelPtr _header;
    ::components::LabelPtr _message;
    ui::hud::HUDButtonPtr ok;
};

} // namespace logic::hud

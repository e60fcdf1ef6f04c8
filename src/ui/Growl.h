#pragma once
// The notification that saving is locked: a 120 x 50 HUD window titled "notification" in the lower right of
// the program window, which blinks when a save is refused. Header only, since the world owns it and the world
// does not link the builder's windows. This is the least the world and the rights need; the builder's windows
// grow it (its lock icon, tool tip and alert sound).

#include "components/Label.h"
#include "ui/hud/HUDWindow.h"

#include <memory>
#include <string>

namespace ui {

class Growl : public hud::HUDWindow {
public:
    static std::shared_ptr<Growl> create()
    {
        auto growl = std::make_shared<Growl>();
        growl->init();
        growl->set_width(120);
        growl->set_height(50);
        return growl;
    }

    Growl() : HUDWindow("notification", DEFAULT_COLOR) { }

    void init() override
    {
        HUDWindow::init();
        _msgLabel = components::Label::create(this, 8, 8, "");
    }

    // A refused save: counted here; the blink and the alert sound come with the builder's windows.
    void flash() { ++flashes; }
    const std::string& get_msg() const { return _msg; }
    const std::string& set_msg(const std::string& text)
    {
        _msg = text;
        if (_msgLabel) _msgLabel->set_text(text);
        return _msg;
    }

    // How often the notification blinked.
    int flashes = 0;

private:
    std::string _msg;
    components::LabelPtr _msgLabel;
};

} // namespace ui

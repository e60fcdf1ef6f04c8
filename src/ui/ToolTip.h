#pragma once
// Hover tips for display objects: resting the pointer on a registered object for DELAY milliseconds shows its
// text in a small black speech box above it; leaving or clicking the object hides it. One tip sprite and one
// text field serve every tip. The application controller alone puts the tip sprite on and off the display
// list (above the world); while it is off, tips are built but not seen. Statics only.

#include "platform/display/DisplayObject.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::app {
class Timer;
}
namespace platform::events {
class Event;
}

namespace ui {

class ToolTip {
public:
    // Milliseconds the pointer must rest on a target before its tip shows.
    static constexpr int DELAY = 1000;

    // The one tip sprite, made on first use.
    static const platform::display::SpritePtr& get_tip();

    // Registers (or replaces) the text of `target`'s tip and listens for the pointer entering, leaving and
    // clicking it. The registration does not keep the target alive. A target registered with no text loses
    // its tip listeners the first time the pointer enters it.
    static void addTip(const platform::display::DisplayObjectPtr& target, std::optional<std::string> text);

    static void showTip(platform::events::Event& event);
    static void displayTip(platform::events::Event& event);
    static void resetTimer(platform::events::Event& event);
    // Ends a pending or shown tip; the event is not read (null when called directly).
    static void hideTip(platform::events::Event* event = nullptr);
    // Builds and places the (hidden) tip for `target`.
    static void buildTipFor(platform::display::DisplayObject& target);
    // Drops the enter and leave listeners of `target` (its click listener and its text stay).
    static void removeListeners(platform::display::DisplayObject& target);

    // The target whose tip is pending or shown, or null.
    static platform::display::DisplayObject* get_activeObj();
    // The registered text of `target`, if any (none also for an unregistered or gone target).
    static std::optional<std::string> textOf(const platform::display::DisplayObject& target);
    static const platform::text::TextFieldPtr& get_tf() { return tf(); }
    static const std::shared_ptr<platform::app::Timer>& get_timer() { return timer(); }

    // Forgets every registration and the pending tip (tests).
    static void reset();

private:
    struct Entry {
        std::weak_ptr<platform::display::DisplayObject> target;
        std::optional<std::string> text;
    };
    static std::map<const platform::display::DisplayObject*, Entry>& tipMap();
    static std::weak_ptr<platform::display::DisplayObject>& activeObj();
    static platform::text::TextFieldPtr& tf();
    static std::shared_ptr<platform::app::Timer>& timer();
    static const Entry* find(const platform::display::DisplayObject& target);
};

} // namespace ui

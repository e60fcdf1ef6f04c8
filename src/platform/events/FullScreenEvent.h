#pragma once
// The stage entered or left full screen. Does not bubble.

#include "platform/events/Event.h"

namespace platform::events {

class FullScreenEvent : public Event {
public:
    inline static const std::string FULL_SCREEN = "fullScreen";

    explicit FullScreenEvent(std::string type, bool bubbles = false, bool cancelable = false, bool fullScreen = false,
                             bool interactive = false);

    bool fullScreen() const { return _fullScreen; }
    // Keyboard input stays available in full screen.
    bool interactive() const { return _interactive; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    bool _fullScreen;
    bool _interactive;
};

} // namespace platform::events

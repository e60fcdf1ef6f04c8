#pragma once
// Sent by a Timer on itself: "timer" on every tick, "timerComplete" after the last tick of a limited timer.

#include "platform/events/Event.h"

namespace platform::events {

class TimerEvent : public Event {
public:
    inline static const std::string TIMER = "timer";
    inline static const std::string TIMER_COMPLETE = "timerComplete";

    explicit TimerEvent(std::string type, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;
};

} // namespace platform::events

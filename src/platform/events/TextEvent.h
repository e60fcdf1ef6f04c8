#pragma once
// Text typed into the focused input field (from SDL text input, already composed), sent to the field before
// it inserts the text; cancelling it keeps the text out.

#include "platform/events/Event.h"

namespace platform::events {

class TextEvent : public Event {
public:
    inline static const std::string TEXT_INPUT = "textInput";
    inline static const std::string LINK = "link";

    explicit TextEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = {});

    // UTF-8.
    const std::string& text() const { return _text; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    std::string _text;
};

} // namespace platform::events

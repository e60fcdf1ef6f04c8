#pragma once
// A request the server refused (HTTP 403).
// The text names a URL without its query: the query carries the user's token, and these texts are logged.

#include "platform/events/Event.h"

namespace platform::events {

class SecurityErrorEvent : public Event {
public:
    inline static const std::string SECURITY_ERROR = "securityError";

    SecurityErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = {},
                       int errorID = 0);

    const std::string& text() const { return _text; }
    int errorID() const { return _errorID; }

    std::shared_ptr<Event> clone() const override;
    // [SecurityErrorEvent type="securityError" bubbles=false cancelable=false text="..." errorID=2032]
    std::string toString() const override;

private:
    std::string _text;
    int _errorID;
};

} // namespace platform::events

#pragma once
// A failed transfer or load (an error status other than 403, a transport failure, an undecodable file).
// The text names a URL without its query: the query carries the user's token, and these texts are logged.

#include "platform/events/Event.h"

namespace platform::events {

class IOErrorEvent : public Event {
public:
    inline static const std::string IO_ERROR = "ioError";

    IOErrorEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = {},
                 int errorID = 0);

    const std::string& text() const { return _text; }
    int errorID() const { return _errorID; }

    std::shared_ptr<Event> clone() const override;
    // [IOErrorEvent type="ioError" bubbles=false cancelable=false text="..." errorID=2032]
    std::string toString() const override;

private:
    std::string _text;
    int _errorID;
};

} // namespace platform::events

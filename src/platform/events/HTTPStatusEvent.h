#pragma once
// The HTTP status of a finished request, sent before its "complete", "ioError" or "securityError".
// A request that never got a reply (refused connection, unknown host) reports status 0.

#include "platform/events/Event.h"

namespace platform::events {

class HTTPStatusEvent : public Event {
public:
    inline static const std::string HTTP_STATUS = "httpStatus";

    HTTPStatusEvent(std::string type, bool bubbles = false, bool cancelable = false, int status = 0);

    int status() const { return _status; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    int _status;
};

} // namespace platform::events

#pragma once
// Bytes received so far by a transfer; "progress" goes out on the loop thread while data arrives.

#include "platform/events/Event.h"

namespace platform::events {

class ProgressEvent : public Event {
public:
    inline static const std::string PROGRESS = "progress";

    // `bytesTotal` is 0 while the size is unknown (no Content-Length).
    ProgressEvent(std::string type, bool bubbles = false, bool cancelable = false, double bytesLoaded = 0,
                  double bytesTotal = 0);

    double bytesLoaded() const { return _bytesLoaded; }
    double bytesTotal() const { return _bytesTotal; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

private:
    double _bytesLoaded;
    double _bytesTotal;
};

} // namespace platform::events

#pragma once
// Usage events (a window opened, the tutorial begun or finished) handed to the analytics of a hosting page
// through the page bridge. No state, no transport of its own: without a page (always, on the desktop) both
// operations do nothing at all, not even a log line.

#include <string>

namespace model {

class Metrics {
public:
    // Calls the page function "trackEvent" with ("gameClient", group, name).
    static void trackEvent(const std::string& group, const std::string& name);
    // Calls the page function "quarvel.logEvent" with (the signed-in user's id, name).
    static void logEvent(const std::string& name);
};

} // namespace model

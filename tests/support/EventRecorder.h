#pragma once
// Records the events that reach chosen dispatchers, as "type@name" lines in arrival order (with the phase
// when asked: "type@name:capture", ":target", ":bubble"), so a test can compare a whole sequence at once.

#include "platform/events/EventDispatcher.h"

#include <string>
#include <vector>

namespace testsupport {

class EventRecorder {
public:
    // Listens on `dispatcher` for each type; non-capture registrations unless `capture`.
    void listen(platform::events::EventDispatcher& dispatcher, const std::string& name,
                const std::vector<std::string>& types, bool capture = false, bool withPhase = false)
    {
        for (const auto& type : types) {
            auto fn = [this, name, withPhase](platform::events::Event& e) {
                std::string line = e.type() + "@" + name;
                if (withPhase) line += phaseName(e.eventPhase());
                log.push_back(line);
            };
            dispatcher.addEventListener(type, platform::events::Listener::function(fn), capture);
        }
    }

    static const char* phaseName(platform::events::EventPhase phase)
    {
        switch (phase) {
        case platform::events::EventPhase::CAPTURING_PHASE:
            return ":capture";
        case platform::events::EventPhase::AT_TARGET:
            return ":target";
        case platform::events::EventPhase::BUBBLING_PHASE:
            return ":bubble";
        default:
            return ":none";
        }
    }

    void clear() { log.clear(); }

    std::vector<std::string> log;
};

} // namespace testsupport

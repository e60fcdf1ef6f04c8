#pragma once
// The result of one service request: "RESTClientSuccess" with the parsed reply (a record, an array, a number or a
// text), or "RESTClientFailure" with a failure record ({"msg": ...} first, see RESTClient). The reply may hold
// the user's token (a sign-in), so the text form never shows it.

#include "platform/events/Event.h"
#include "platform/runtime/Json.h"

#include <string>

namespace server {

class RESTClientEvent : public platform::events::Event {
public:
    inline static const std::string SUCCESS = "RESTClientSuccess";
    inline static const std::string FAILURE = "RESTClientFailure";
    // Declared for listeners; the client sends only the two above.
    inline static const std::string PROGRESS = "RESTClientProgress";

    RESTClientEvent(std::string type, platform::runtime::Json::Value response, bool bubbles = false,
                    bool cancelable = false);

    platform::runtime::Json::Value response;

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;
};

} // namespace server

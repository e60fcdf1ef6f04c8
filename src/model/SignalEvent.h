#pragma once
// One event of the game's signalling channel as the hosting page reports it (a JSON object): the users present
// ("peers"), a user joining or leaving, or a message between users.

#include "platform/runtime/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace model {

class SignalEvent {
public:
    using Value = platform::runtime::Json::Value;

    static inline const std::string PEERS = "peers";
    static inline const std::string JOIN = "join";
    static inline const std::string LEAVE = "leave";
    static inline const std::string MESSAGE = "message";

    explicit SignalEvent(const Value& data);

    const std::optional<std::string>& get_type() const { return _type; }

    // The peer id the event is about; none when the event names nobody.
    std::optional<std::string> fromUsername;
    // The users of a "peers" event, in the page's order.
    std::vector<std::string> users;

    void parsePeers(const Value& data);
    void parseConnect(const Value& data);
    void parseDisconnect(const Value& data);
    void parseMessage(const Value& data);

private:
    std::optional<std::string> _type;
};

} // namespace model

#pragma once
// The event names of the multiplayer controller's connection machine.

#include <string>

namespace server {

struct MPStateEvents {
    static inline const std::string CONNECT = "stateConnect";
    static inline const std::string CONNECTED = "stateConnected";
    static inline const std::string DISCONNECT = "stateDisconnect";
};

} // namespace server

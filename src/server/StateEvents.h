#pragma once
// The event names of the host election machine.

#include <string>

namespace server {

struct StateEvents {
    static inline const std::string HOST = "stateHost";
    static inline const std::string PEER = "statePeer";
    static inline const std::string ELECT = "stateElect";
    static inline const std::string AWAIT = "stateAwait";
    static inline const std::string DEAD = "stateDead";
};

} // namespace server

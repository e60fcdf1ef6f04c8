#pragma once
// Base of the payload records that travel inside a PeerMsg. Holds the object id and names the class family
// whose class ids the payload records carry on the wire. The base itself is never sent.

#include "platform/serial/ClassFamily.h"

#include <cstdint>

namespace server {

struct PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgPayload";

    int32_t uid = 0;

    // The payload classes with their class ids, worked out on first use.
    static const platform::serial::ClassFamily* family();
};

} // namespace server

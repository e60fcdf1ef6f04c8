#pragma once
// Payload of an EVENT message: a key going down or up, or a peer leaving, joining or being in a level.

#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"
#include "server/PeerMsgPayload.h"

#include <cstdint>
#include <vector>

namespace server {

struct PeerMsgEvent : PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgEvent";

    static constexpr int32_t KEY_DOWN = 0;
    static constexpr int32_t KEY_UP = 1;
    static constexpr int32_t LEAVE_LVL = 2;
    static constexpr int32_t JOIN_LVL = 3;
    static constexpr int32_t IN_LVL = 4;

    int32_t event = 0;
    // The key code for the key events, the level id for the level events.
    int32_t value = 0;

    // A new payload with the next object id.
    static PeerMsgEvent create(int32_t event, int32_t value,
                               platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    static const platform::serial::Schema<PeerMsgEvent>& schema();
};

} // namespace server

#pragma once
// Payload of a MOUSE_MOVE message: the pointer position of a peer.

#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"
#include "server/PeerMsgPayload.h"

#include <cstdint>
#include <vector>

namespace server {

struct PeerMsgVector : PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgVector";

    // The sender's frame number when the payload was made, and the pointer position (pixels).
    int32_t f = 0;
    int32_t x = 0;
    int32_t y = 0;

    // A new payload with the next object id.
    static PeerMsgVector create(int32_t f, int32_t x, int32_t y,
                                platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    static const platform::serial::Schema<PeerMsgVector>& schema();
};

} // namespace server

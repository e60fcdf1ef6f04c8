#pragma once
// Payload of a MOUSE_CLICK message: one click of a peer.

#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"
#include "server/PeerMsgPayload.h"

#include <cstdint>
#include <vector>

namespace server {

struct PeerMsgMouse : PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgMouse";

    // The click kind as the mouse trigger node numbers it.
    int32_t event = 0;
    // A click on the whole stage rather than on one entity.
    bool global = false;
    // The id on the sender of the entity clicked; 0 when not given.
    int32_t entityId = 0;

    // A new payload with the next object id.
    static PeerMsgMouse create(int32_t event, bool global, int32_t entityId = 0,
                               platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    static const platform::serial::Schema<PeerMsgMouse>& schema();
};

} // namespace server

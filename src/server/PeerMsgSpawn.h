#pragma once
// Payload of a SPAWN message: a pawn the sender spawned.

#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"
#include "server/PeerMsgPayload.h"

#include <cstdint>
#include <vector>

namespace server {

struct PeerMsgSpawn : PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgSpawn";

    // The entity class of a pawn spawned by the sender, the new entity id, and the spawn position (pixels).
    int32_t classId = 0;
    int32_t entityId = 0;
    int32_t x = 0;
    int32_t y = 0;

    // A new payload with the next object id.
    static PeerMsgSpawn create(int32_t classId, int32_t entityId, int32_t x, int32_t y,
                               platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    static const platform::serial::Schema<PeerMsgSpawn>& schema();
};

} // namespace server

#pragma once
// Payload of a SHARED_VAL message: a new value of one shared node of one entity.

#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"
#include "server/PeerMsgPayload.h"

#include <cstdint>
#include <vector>

namespace server {

struct PeerMsgSharedVal : PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgSharedVal";

    // The entity whose shared node changed, the registry number of that node, and its new value.
    int32_t entity = 0;
    int32_t index = 0;
    int32_t value = 0;

    // A new payload with the next object id.
    static PeerMsgSharedVal create(int32_t entity, int32_t index, int32_t value,
                                   platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    static const platform::serial::Schema<PeerMsgSharedVal>& schema();
};

} // namespace server

#pragma once
// The envelope of every message between the peers of a multiplayer session: its kind, the id of the level the
// sender was in, and the payload record, already serialised on its own (none for kinds without payload).
// Made per message by the sender and dropped after sending; its record carries no class id.

#include "platform/serial/ClassFamily.h"
#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"

#include <cstdint>
#include <optional>

namespace server {

struct PeerMsg {
    static constexpr const char* CLASS_NAME = "server.PeerMsg";

    static constexpr int32_t HOST_PING = 1;
    static constexpr int32_t HOST_ELECT = 2;
    static constexpr int32_t ELECT_OK = 3;
    static constexpr int32_t SHARED_VAL = 8;
    static constexpr int32_t ENTITY_STATE = 9;
    static constexpr int32_t EVENT = 10;
    static constexpr int32_t SPAWN = 11;
    static constexpr int32_t MOUSE_MOVE = 12;
    static constexpr int32_t MOUSE_CLICK = 13;
    // Reserved, never sent.
    static constexpr int32_t ADD_ENTITY = 32;
    static constexpr int32_t DEL_ENTITY = 33;

    int32_t uid = 0;
    int32_t msgType = 0;
    // The id of the sender's current level when the envelope was made.
    int32_t levelId = 0;
    std::optional<platform::serial::Bytes> data;

    // The page transport's delivery flag of a kind: set for votes, their answers, events, spawns and clicks;
    // clear for pings, states and mouse moves; a shared value's is set only when it goes to one peer. Kinds
    // nobody sends have it clear.
    static bool deliveryFlag(int32_t kind, bool toOnePeer = false);
    // The kinds a receiver handles (1 to 3 and 8 to 13); any other is refused.
    static bool isKnownKind(int32_t kind);

    // A new envelope with the next object id and no data.
    static PeerMsg create(int32_t msgType, int32_t levelId,
                          platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    static const platform::serial::Schema<PeerMsg>& schema();
    static const platform::serial::ClassFamily* family() { return nullptr; }
};

} // namespace server

#pragma once
// A peer message as it arrived: its envelope and, for the kinds that carry one, the payload record, read once
// while the text was checked, so that the handler acts on exactly what was checked without reading it again.

#include "platform/serial/ObjectIds.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgSharedVal.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgState.h"
#include "server/PeerMsgVector.h"

#include <optional>
#include <variant>

namespace server {

struct ReceivedPeerMsg {
    using Payload = std::variant<std::monostate, PeerMsgSharedVal, PeerMsgState, PeerMsgEvent, PeerMsgSpawn,
                                 PeerMsgVector, PeerMsgMouse>;

    PeerMsg envelope;
    // Nothing (monostate) for the kinds without payload.
    Payload payload;

    // The envelope with the payload record its kind calls for, read with `ids` (which count the object ids it
    // carries); nullopt, with one log line, when that payload is missing or does not read as its record. The
    // kinds without payload, known or not, are passed on as they are.
    static std::optional<ReceivedPeerMsg> read(PeerMsg envelope, platform::serial::ObjectIds& ids);
    // The same for the envelope this one holds, reading the payload into the record already here when it is of
    // the same kind (its arrays keep their room); false, with one log line, as read gives nullopt.
    bool readPayload(platform::serial::ObjectIds& ids);

    // The payload as record T; null when it is another one.
    template <typename T> const T* get() const { return std::get_if<T>(&payload); }
};

} // namespace server

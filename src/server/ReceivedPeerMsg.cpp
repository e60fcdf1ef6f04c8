/*
 * Pairs a peer message's envelope with its payload, read into the record type that msgType
 * selects. read builds a new pair, while readPayload refills an existing one; both reach readInto,
 * which passes the text to the serializer.
 */
#include "server/ReceivedPeerMsg.h"

#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"

namespace server {

namespace {

template <typename T>
bool readInto(const PeerMsg& msg, ReceivedPeerMsg::Payload& payload, platform::serial::ObjectIds& ids)
{
    // On this path the payload keeps whatever record it held before, so it must not be used after
    // false.
    if (!msg.data) {
        QLOG("ERROR: dropped a peer message of kind ", msg.msgType, " without its payload");
        return false;
    }
    auto* record = std::get_if<T>(&payload);
    // emplace destroys the record of the previous kind, so pointers obtained earlier from get are
    // then invalid.
    if (!record) record = &payload.emplace<T>();
    // A payload that does not read is logged by the serializer.
    return platform::serial::Serializer(ids).tryUnserializeInto<T>(*msg.data, *record);
}

} // namespace

std::optional<ReceivedPeerMsg> ReceivedPeerMsg::read(PeerMsg envelope, platform::serial::ObjectIds& ids)
{
    ReceivedPeerMsg msg{std::move(envelope), Payload()};
    if (!msg.readPayload(ids)) return std::nullopt;
    return msg;
}

bool ReceivedPeerMsg::readPayload(platform::serial::ObjectIds& ids)
{
    switch (envelope.msgType) {
    case PeerMsg::SHARED_VAL:
        return readInto<PeerMsgSharedVal>(envelope, payload, ids);
    case PeerMsg::ENTITY_STATE:
        return readInto<PeerMsgState>(envelope, payload, ids);
    case PeerMsg::EVENT:
        return readInto<PeerMsgEvent>(envelope, payload, ids);
    case PeerMsg::SPAWN:
        return readInto<PeerMsgSpawn>(envelope, payload, ids);
    case PeerMsg::MOUSE_MOVE:
        return readInto<PeerMsgVector>(envelope, payload, ids);
    case PeerMsg::MOUSE_CLICK:
        return readInto<PeerMsgMouse>(envelope, payload, ids);
    default:
        // Clears the record of an earlier message, so get cannot return it together with this
        // envelope.
        payload = Payload();
        return true;
    }
}

} // namespace server

#include "server/ReceivedPeerMsg.h"

#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"

namespace server {

namespace {

template <typename T>
std::optional<ReceivedPeerMsg::Payload> readPayload(const PeerMsg& msg, platform::serial::ObjectIds& ids)
{
    if (!msg.data) {
        QLOG("ERROR: dropped a peer message of kind ", msg.msgType, " without its payload");
        return std::nullopt;
    }
    // A payload that does not read is logged by the serializer.
    auto record = platform::serial::Serializer(ids).tryUnserialize<T>(*msg.data);
    if (!record) return std::nullopt;
    return ReceivedPeerMsg::Payload(std::move(*record));
}

} // namespace

std::optional<ReceivedPeerMsg> ReceivedPeerMsg::read(PeerMsg envelope, platform::serial::ObjectIds& ids)
{
    std::optional<Payload> payload;
    switch (envelope.msgType) {
    case PeerMsg::SHARED_VAL:
        payload = readPayload<PeerMsgSharedVal>(envelope, ids);
        break;
    case PeerMsg::ENTITY_STATE:
        payload = readPayload<PeerMsgState>(envelope, ids);
        break;
    case PeerMsg::EVENT:
        payload = readPayload<PeerMsgEvent>(envelope, ids);
        break;
    case PeerMsg::SPAWN:
        payload = readPayload<PeerMsgSpawn>(envelope, ids);
        break;
    case PeerMsg::MOUSE_MOVE:
        payload = readPayload<PeerMsgVector>(envelope, ids);
        break;
    case PeerMsg::MOUSE_CLICK:
        payload = readPayload<PeerMsgMouse>(envelope, ids);
        break;
    default:
        payload = Payload();
        break;
    }
    if (!payload) return std::nullopt;
    return ReceivedPeerMsg{std::move(envelope), std::move(*payload)};
}

} // namespace server

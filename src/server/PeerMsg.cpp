/*
 * Builds message envelopes and holds the per-kind rules used on sending and receiving.
 */
#include "server/PeerMsg.h"

namespace server {

PeerMsg PeerMsg::create(int32_t msgType, int32_t levelId, platform::serial::ObjectIds& ids)
{
    PeerMsg msg;
    msg.uid = ids.next();
    msg.msgType = msgType;
    msg.levelId = levelId;
    return msg;
}

bool PeerMsg::deliveryFlag(int32_t kind, bool toOnePeer)
{
    switch (kind) {
    case HOST_ELECT:
    case ELECT_OK:
    case EVENT:
    case SPAWN:
    case MOUSE_CLICK:
        return true;
    case SHARED_VAL:
        return toOnePeer;
    default:
        return false;
    }
}

// Numbers 4 to 7 and the reserved 32 and 33 fall outside both ranges. PeerController asks here
// before it reads the payload, so a new kind must be covered here too or receivers drop it.
bool PeerMsg::isKnownKind(int32_t kind)
{
    return (kind >= HOST_PING && kind <= ELECT_OK) || (kind >= SHARED_VAL && kind <= MOUSE_CLICK);
}

const platform::serial::Schema<PeerMsg>& PeerMsg::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsg>()
                                   .integer("msgType", &PeerMsg::msgType)
                                   .integer("levelId", &PeerMsg::levelId)
                                   .bytes("data", &PeerMsg::data);
    return schema;
}

} // namespace server

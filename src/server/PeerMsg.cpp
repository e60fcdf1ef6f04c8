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

const platform::serial::Schema<PeerMsg>& PeerMsg::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsg>()
                                   .integer("msgType", &PeerMsg::msgType)
                                   .integer("levelId", &PeerMsg::levelId)
                                   .bytes("data", &PeerMsg::data);
    return schema;
}

} // namespace server

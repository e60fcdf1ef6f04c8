/*
 * Fills a MOUSE_CLICK payload under a fresh object id and describes its fields to the serializer.
 */
#include "server/PeerMsgMouse.h"

namespace server {

PeerMsgMouse PeerMsgMouse::create(int32_t event, bool global, int32_t entityId, platform::serial::ObjectIds& ids)
{
    PeerMsgMouse payload;
    payload.uid = ids.next();
    payload.event = event;
    payload.global = global;
    payload.entityId = entityId;
    return payload;
}

// The schema is a function-local static, built on the first call and shared afterwards; uid is not
// among its fields.
const platform::serial::Schema<PeerMsgMouse>& PeerMsgMouse::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsgMouse>()
                                   .integer("event", &PeerMsgMouse::event)
                                   .boolean("global", &PeerMsgMouse::global)
                                   .integer("entityId", &PeerMsgMouse::entityId);
    return schema;
}

} // namespace server

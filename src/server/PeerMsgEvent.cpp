/*
 * Fills an EVENT payload from its two numbers under a fresh object id, and describes those fields
 * to the serializer through a schema built once, on first use.
 */
#include "server/PeerMsgEvent.h"

namespace server {

PeerMsgEvent PeerMsgEvent::create(int32_t event, int32_t value, platform::serial::ObjectIds& ids)
{
    PeerMsgEvent payload;
    payload.uid = ids.next();
    payload.event = event;
    payload.value = value;
    return payload;
}

const platform::serial::Schema<PeerMsgEvent>& PeerMsgEvent::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsgEvent>()
                                   .integer("event", &PeerMsgEvent::event)
                                   .integer("value", &PeerMsgEvent::value);
    return schema;
}

} // namespace server

/*
 * Makes and describes the pointer position payload: create gives it the next object id and the
 * three numbers, and schema tells the serializer which member belongs to which field name.
 */
#include "server/PeerMsgVector.h"

namespace server {

PeerMsgVector PeerMsgVector::create(int32_t f, int32_t x, int32_t y, platform::serial::ObjectIds& ids)
{
    PeerMsgVector payload;
    payload.uid = ids.next();
    payload.f = f;
    payload.x = x;
    payload.y = y;
    return payload;
}

const platform::serial::Schema<PeerMsgVector>& PeerMsgVector::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsgVector>()
                                   .integer("f", &PeerMsgVector::f)
                                   .integer("x", &PeerMsgVector::x)
                                   .integer("y", &PeerMsgVector::y);
    return schema;
}

} // namespace server

/*
 * Fills a SHARED_VAL payload under a fresh object id and describes its fields to the serializer.
 */
#include "server/PeerMsgSharedVal.h"

namespace server {

// The three numbers have the same type, so swapped arguments compile without complaint; the order
// is entity, node index, value.
PeerMsgSharedVal PeerMsgSharedVal::create(int32_t entity, int32_t index, int32_t value,
                                          platform::serial::ObjectIds& ids)
{
    PeerMsgSharedVal payload;
    payload.uid = ids.next();
    payload.entity = entity;
    payload.index = index;
    payload.value = value;
    return payload;
}

const platform::serial::Schema<PeerMsgSharedVal>& PeerMsgSharedVal::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsgSharedVal>()
                                   .integer("entity", &PeerMsgSharedVal::entity)
                                   .integer("index", &PeerMsgSharedVal::index)
                                   .integer("value", &PeerMsgSharedVal::value);
    return schema;
}

} // namespace server

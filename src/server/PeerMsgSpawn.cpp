/*
 * Fills a SPAWN payload under a fresh object id and describes its fields to the serializer.
 */
#include "server/PeerMsgSpawn.h"

namespace server {

// All four arguments are plain integers, so the compiler can't catch a mix-up: the class comes
// before the entity, and both before the position.
PeerMsgSpawn PeerMsgSpawn::create(int32_t classId, int32_t entityId, int32_t x, int32_t y,
                                  platform::serial::ObjectIds& ids)
{
    PeerMsgSpawn payload;
    payload.uid = ids.next();
    payload.classId = classId;
    payload.entityId = entityId;
    payload.x = x;
    payload.y = y;
    return payload;
}

const platform::serial::Schema<PeerMsgSpawn>& PeerMsgSpawn::schema()
{
    static const auto schema = platform::serial::Schema<PeerMsgSpawn>()
                                   .integer("classId", &PeerMsgSpawn::classId)
                                   .integer("entityId", &PeerMsgSpawn::entityId)
                                   .integer("x", &PeerMsgSpawn::x)
                                   .integer("y", &PeerMsgSpawn::y);
    return schema;
}

} // namespace server

#include "server/PeerMsgState.h"

#include "core/IEntity.h"
#include "core/IPhysics.h"
#include "platform/display/Tile.h"
#include "platform/runtime/NumberFormat.h"

#include <cmath>

namespace server {

PeerMsgState PeerMsgState::create(int32_t f, platform::serial::ObjectIds& ids)
{
    PeerMsgState payload;
    payload.uid = ids.next();
    payload.f = f;
    return payload;
}

PeerMsgState PeerMsgState::create(int32_t f, const std::vector<std::shared_ptr<core::IEntity>>* shared,
                                  const std::vector<std::shared_ptr<core::IEntity>>& pawns,
                                  platform::serial::ObjectIds& ids)
{
    PeerMsgState payload = create(f, ids);
    payload.fill(f, shared, pawns);
    return payload;
}

void PeerMsgState::fill(int32_t frame, const std::vector<std::shared_ptr<core::IEntity>>* shared,
                        const std::vector<std::shared_ptr<core::IEntity>>& pawns)
{
    f = frame;
    eid.clear();
    x.clear();
    y.clear();
    vx.clear();
    vy.clear();
    r.clear();
    size_t most = pawns.size() + (shared ? shared->size() : 0);
    for (auto* array : {&eid, &x, &y, &r}) array->reserve(most);
    vx.reserve(most);
    vy.reserve(most);
    if (shared)
        for (const auto& entity : *shared)
            if (entity) appendState(*entity);
    for (const auto& entity : pawns)
        if (entity && entity->isMine) appendState(*entity);
}

void PeerMsgState::appendState(core::IEntity& entity)
{
    core::IPhysics* body = entity.physics.get();
    if (!body && !entity.netStateDirty) return;
    if (body && !entity.netStateDirty && body->get_sleeping()) return;
    if (!body) {
        int rotation = entity.tile ? platform::runtime::NumberFormat::toInt(entity.tile->rotation()) : 0;
        appendEntry(entity.get_id(), 0, 0, 0.0, 0.0, rotation);
    } else {
        const auto& pos = body->get_pos();
        body->getLinearVelocity(velocityCache);
        // Whole pixels, saturated: a body flung past the 32-bit range is sent at its edge.
        appendEntry(entity.get_id(), platform::runtime::NumberFormat::toInt(pos.x),
                    platform::runtime::NumberFormat::toInt(pos.y), velocityCache.x, velocityCache.y, body->get_rot());
    }
    entity.netStateDirty = false;
}

void PeerMsgState::appendEntry(int32_t id, int32_t posX, int32_t posY, double velocityX, double velocityY,
                               int32_t rotation)
{
    eid.push_back(id);
    x.push_back(posX);
    y.push_back(posY);
    vx.push_back(velocityX);
    vy.push_back(velocityY);
    r.push_back(rotation);
}

const platform::serial::Schema<PeerMsgState>& PeerMsgState::schema()
{
    // The rotations come last, after the two float arrays.
    static const auto schema =
        platform::serial::Schema<PeerMsgState>()
            .integer("f", &PeerMsgState::f)
            .intArray("eid", &PeerMsgState::eid)
            .intArray("x", &PeerMsgState::x)
            .intArray("y", &PeerMsgState::y)
            .floatArray("vx", &PeerMsgState::vx)
            .floatArray("vy", &PeerMsgState::vy)
            .intArray("r", &PeerMsgState::r)
            .check([](const PeerMsgState& s) {
                size_t n = s.eid.size();
                if (s.x.size() != n || s.y.size() != n || s.vx.size() != n || s.vy.size() != n || s.r.size() != n)
                    throw platform::runtime::Error("Entity state arrays of different lengths: eid " +
                                                   std::to_string(n) + ", x " + std::to_string(s.x.size()) + ", y " +
                                                   std::to_string(s.y.size()) + ", vx " + std::to_string(s.vx.size()) +
                                                   ", vy " + std::to_string(s.vy.size()) + ", r " +
                                                   std::to_string(s.r.size()));
            });
    return schema;
}

} // namespace server

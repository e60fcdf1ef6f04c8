/*
 * Collects entity states into parallel arrays, where one index describes one entity across all
 * six. Both fill and appendState go through entryOf, which decides whether an entity is sent and
 * clears its mark once it is taken. The schema's check requires the arrays to be equally long.
 */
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

// A one-off form of fill on a new record; it clears the marks of the entities it takes just the
// same.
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
    // The arrays are sized for every entity and written in place, without a check of room per entry, then cut
    // to what was written; their room is kept for the next tick.
    size_t most = pawns.size() + (shared ? shared->size() : 0);
    // With 3 shared entities and 2 pawns each array gets 5 places; if 2 shared entities and 1 pawn
    // yield an entry, n ends at 3 and the arrays are cut to 3.
    for (auto* array : {&eid, &x, &y, &r}) array->resize(most);
    vx.resize(most);
    vy.resize(most);
    size_t n = 0;
    Entry entry{};
    // An entity without a body that stands in both lists is written once: the first pass clears
    // its mark and the second then refuses it.
    auto take = [&](core::IEntity& entity) {
        if (!entryOf(entity, entry)) return;
        eid[n] = entry.id;
        x[n] = entry.posX;
        y[n] = entry.posY;
        vx[n] = entry.velocityX;
        vy[n] = entry.velocityY;
        r[n] = entry.rotation;
        ++n;
    };
    if (shared)
        for (const auto& entity : *shared)
            if (entity) take(*entity);
    // Only pawns owned here are reported; their owners report the others. The shared list may be
    // null, the pawn list may not.
    for (const auto& entity : pawns)
        if (entity && entity->isMine) take(*entity);
    for (auto* array : {&eid, &x, &y, &r}) array->resize(n);
    vx.resize(n);
    vy.resize(n);
}

// Adds to what the arrays already hold, whereas fill starts them over.
void PeerMsgState::appendState(core::IEntity& entity)
{
    Entry entry{};
    if (entryOf(entity, entry))
        appendEntry(entry.id, entry.posX, entry.posY, entry.velocityX, entry.velocityY, entry.rotation);
}

// On false, out is not written and the entity keeps its mark, so it can still be picked up on a
// later tick.
bool PeerMsgState::entryOf(core::IEntity& entity, Entry& out)
{
    core::IPhysics* body = entity.physics.get();
    if (!body) {
        // Sent when marked, at (0, 0) with its tile's rotation and no velocity.
        if (!entity.netStateDirty) return false;
        int rotation = entity.tile ? platform::runtime::NumberFormat::toInt(entity.tile->rotation()) : 0;
        out = {entity.get_id(), 0, 0, 0.0, 0.0, rotation};
    } else {
        double posX = 0, posY = 0;
        int rotation = 0;
        // The velocity arrives through velocityCache, which the next entity overwrites, so it is
        // copied into the entry straight away.
        if (!body->readState(posX, posY, velocityCache.x, velocityCache.y, rotation, entity.netStateDirty))
            return false;
        // Whole pixels, saturated: a body flung past the 32-bit range is sent at its edge.
        out = {entity.get_id(),
               platform::runtime::NumberFormat::toInt(posX),
               platform::runtime::NumberFormat::toInt(posY),
               velocityCache.x,
               velocityCache.y,
               rotation};
    }
    // Cleared as soon as the entry is made, not when it is sent; a caller that discards the record
    // loses the mark with it.
    entity.netStateDirty = false;
    return true;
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
                // The length of eid is the measure for the others: 3 ids with only 2 x values
                // throw, so a reader may index all six arrays by the id count.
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

#pragma once
// Payload of an ENTITY_STATE message: the states of the entities the sender replicates.

#include "math/Vector2D.h"
#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"
#include "server/PeerMsgPayload.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace core {
class IEntity;
}

namespace server {

struct PeerMsgState : PeerMsgPayload {
    static constexpr const char* CLASS_NAME = "server.PeerMsgState";

    // The sender's frame number when the payload was made.
    int32_t f = 0;
    // Parallel arrays, one element per entity: id, position (pixels, truncated), velocity (pixels per
    // second), rotation (whole degrees). All are always written, empty ones included; a received record
    // whose arrays differ in length is refused.
    std::vector<int32_t> eid;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    std::vector<double> vx;
    std::vector<double> vy;
    std::vector<int32_t> r;
    // The last velocity read while filling; not sent.
    math::Vector2D velocityCache;

    // A new payload with the next object id.
    static PeerMsgState create(int32_t f, platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());
    // A new payload made in frame f holding the states of the shared entities (when given), then those of the
    // pawns that are the local player's own.
    static PeerMsgState create(int32_t f, const std::vector<std::shared_ptr<core::IEntity>>* shared,
                               const std::vector<std::shared_ptr<core::IEntity>>& pawns,
                               platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());

    // Empties the six arrays (keeping their room) and fills them as the create above does, for a payload that is
    // made again every state tick.
    void fill(int32_t frame, const std::vector<std::shared_ptr<core::IEntity>>* shared,
              const std::vector<std::shared_ptr<core::IEntity>>& pawns);

    // Adds the entity's state when its body is awake or it is marked dirty (then clears the mark). Without a
    // body it is sent at (0, 0) with its tile's rotation and no velocity.
    void appendState(core::IEntity& entity);

    // Adds one entity's state at the end of the six arrays.
    void appendEntry(int32_t id, int32_t posX, int32_t posY, double velocityX, double velocityY, int32_t rotation)
    {
        eid.push_back(id);
        x.push_back(posX);
        y.push_back(posY);
        vx.push_back(velocityX);
        vy.push_back(velocityY);
        r.push_back(rotation);
    }

    static const platform::serial::Schema<PeerMsgState>& schema();

private:
    struct Entry {
        int32_t id, posX, posY;
        double velocityX, velocityY;
        int32_t rotation;
    };
    // The entry appendState adds for the entity, clearing its mark; false when it adds none.
    bool entryOf(core::IEntity& entity, Entry& out);
};

} // namespace server

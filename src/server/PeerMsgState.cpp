#include "server/PeerMsgState.h"

namespace server {

PeerMsgState PeerMsgState::create(int32_t f, platform::serial::ObjectIds& ids)
{
    PeerMsgState payload;
    payload.uid = ids.next();
    payload.f = f;
    return payload;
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

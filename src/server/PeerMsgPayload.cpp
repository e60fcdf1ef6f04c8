/*
 * Names the payload classes that can travel in an envelope.
 */
#include "server/PeerMsgPayload.h"

namespace server {

const platform::serial::ClassFamily* PeerMsgPayload::family()
{
    // Built once and inherited by the payload structs; each entry must match its struct's
    // CLASS_NAME.
    static const platform::serial::ClassFamily payloads({
        "server.PeerMsgPayload",
        "server.PeerMsgEvent",
        "server.PeerMsgMouse",
        "server.PeerMsgSharedVal",
        "server.PeerMsgSpawn",
        "server.PeerMsgState",
        "server.PeerMsgVector",
    });
    return &payloads;
}

} // namespace server

#pragma once
// News of the peer links: a peer link opened or closed (sent by the peer controller), a peer entered or left the
// local player's level (sent by the multiplayer controller). `peer` is the peer's id.

#include "platform/events/Event.h"

namespace events {

class RtcEvent : public platform::events::Event {
public:
    inline static const std::string P2P_CONNECT = "p2pConnect";
    inline static const std::string P2P_DISCONNECT = "p2pDisconnect";
    inline static const std::string PEER_JOINED_LEVEL = "peerJoinedLevel";
    inline static const std::string PEER_LEFT_LEVEL = "peerLeftLevel";

    RtcEvent(std::string type, std::string peer, bool bubbles = false, bool cancelable = false);

    std::shared_ptr<platform::events::Event> clone() const override;
    std::string toString() const override;

    const std::string peer;
};

} // namespace events

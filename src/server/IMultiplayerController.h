#pragma once
// What the application shell, the network registry and the nodes use of the multiplayer controller of a
// running multiplayer game: sending messages and events to the peers of the current level and disconnecting
// them all. MultiplayerController implements it; the world holds the running one.

#include "platform/serial/ObjectIds.h"
#include "server/PawnTemplate.h"

#include <memory>
#include <string>
#include <vector>

namespace core {
class IEntity;
}

namespace server {

struct PeerMsg;

class IMultiplayerController {
public:
    virtual ~IMultiplayerController() = default;

    // Sends an EVENT peer message {event, value} to every peer of the current level; reports nothing.
    virtual void sendEvent(int event, int value) = 0;
    // Disconnects every peer and enters the disconnected state.
    virtual void disconnect() = 0;
    // Sends a message to every connected peer; `flag` is the page transport's delivery flag. Refused (logged)
    // while not connected.
    virtual void broadcast(const PeerMsg& msg, bool flag) { }
    // The same to one peer.
    virtual void send(const PeerMsg& msg, bool flag, const std::string& peer) { }

    // What the world and its levels tell a running controller (the defaults do nothing).
    // Every processed frame, after the level's think.
    virtual void think() { }
    virtual void joinLevel(int levelId) { }
    virtual void leaveLevel(int levelId) { }
    // A level unloads: forget its peers and pawn templates.
    virtual void resetLevelData() { }
    // An entity leaves play.
    virtual void cleanupNetworking(const std::shared_ptr<core::IEntity>& entity) { }
    virtual void addPawnTemplate(const PawnTemplate& pawn) { }
    // The level loader processed its last record.
    virtual void onLevelLoaded() { }
    // The ids of the other players in the current level, in order.
    virtual std::vector<std::string> levelPeerIds() const { return {}; }
    // The object counter this client's messages take their ids from.
    virtual platform::serial::ObjectIds& objectIds() { return platform::serial::ObjectIds::shared(); }
    // A Spawn node created an entity of a Pawn class at (x, y).
    virtual void dynamicPawnSpawn(const std::shared_ptr<core::IEntity>& entity, int x, int y) { }
};

} // namespace server

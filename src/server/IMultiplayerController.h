#pragma once
// What the application shell uses of the multiplayer controller of a running multiplayer game: sending an
// event to the peers of the current level and disconnecting them all. MultiplayerController implements it;
// the world holds the running one.

namespace server {

class IMultiplayerController {
public:
    virtual ~IMultiplayerController() = default;

    // Sends an EVENT peer message {event, value} to every peer of the current level; reports nothing.
    virtual void sendEvent(int event, int value) = 0;
    // Disconnects every peer and enters the disconnected state.
    virtual void disconnect() = 0;
};

} // namespace server

#pragma once
// The program's end of the game's signalling channel, kept by the hosting page: makes the local peer id by
// which the other players know this one, asks the page to join the game's channel and turns each event the
// page reports (JSON text) into a SignalEvent for its handler. Without the page bridge nothing is called.

#include "model/SignalEvent.h"

#include <functional>
#include <memory>
#include <string>

namespace server {

class SignalServer : public std::enable_shared_from_this<SignalServer> {
public:
    using Handler = std::function<void(const model::SignalEvent&)>;

    // "u" + user id + "_" + a fresh identifier for a signed-in user, else "u" + the identifier.
    SignalServer();
    // A server whose local id is given (a player whose id is already known).
    explicit SignalServer(std::string localUser) : _localUser(std::move(localUser)) { }

    // Stores the handler, registers "onWebsocketMsg" and asks the page to join the game's channel. The host
    // and the token are accepted for the page's transport and not used (nor logged) here.
    void connectWebsocket(const std::string& host, const std::string& token, Handler handler);
    // The page reports one signalling event.
    void onWebsocketMsg(const std::string& text);
    const std::string& get_localUser() const { return _localUser; }

    Handler eventHandler;

private:
    std::string _localUser;
};

} // namespace server

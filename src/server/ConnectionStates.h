#pragma once
// The connection machine of the multiplayer controller: Disconnected, Connecting (fetches the connection
// information from the service and makes the peer controller) and Connected (routes received messages and
// keeps one jitter buffer per linked peer). The machine's owner is the MultiplayerController.

#include "model/FSMState.h"
#include "model/StateClass.h"
#include "platform/events/Connection.h"
#include "server/RtcConnectionInfo.h"

#include <memory>

namespace platform::events {
class Event;
}

namespace server {

class MultiplayerController;
class RESTClient;

class Disconnected : public model::FSMState {
public:
    static const model::StateClass* CLASS();
    void enter(const std::any& owner) override;
};

class Connecting : public model::FSMState, public std::enable_shared_from_this<Connecting> {
public:
    static constexpr size_t MAX_ICE = 6;
    static const model::StateClass* CLASS();
    void enter(const std::any& owner) override;
    void exit(const std::any& owner) override;
    void loadConnectionInfo();
    void onConnectionInfo(platform::events::Event& event);
    void handleConnectionComplete(platform::events::Event& event);

    bool abort = false;
    MultiplayerController* mpc = nullptr;
    RtcConnectionInfo rtcConnectionInfo;

private:
    platform::events::Connection _complete;
};

class Connected : public model::FSMState {
public:
    static const model::StateClass* CLASS();
    void enter(const std::any& owner) override;
    void exit(const std::any& owner) override;
    void handleP2pConnect(platform::events::Event& event);
    void handleP2pDisconnect(platform::events::Event& event);

    MultiplayerController* mpc = nullptr;

private:
    platform::events::Connection _connect;
    platform::events::Connection _disconnect;
};

} // namespace server

/*
 * Turns network events into transitions of the host election machine. Its methods mostly just send
 * an event; the table built in the constructor decides which states react, and the states do the
 * timing and sending. The link to them is rcvAccumulator, the silence clock that Peer advances and
 * a received ping clears.
 */
#include "server/HostController.h"

#include "game/IWorld.h"
#include "model/StateRegistry.h"
#include "platform/runtime/Log.h"
#include "server/CurrentLevel.h"
#include "server/HostStates.h"
#include "server/IMultiplayerController.h"
#include "server/PeerController.h"
#include "server/PeerMsg.h"
#include "server/StateEvents.h"

namespace server {

// The owner is stored as a HostController*, the exact type the states cast back to. Host lists no
// ELECT transition and Electing no PEER transition; Dead has no way out.
HostController::HostController(PeerController* owner) : peerController(owner)
{
    fsm = std::make_unique<model::FSM>(Init::CLASS(), std::any(this));
    fsm->addTransition({Electing::CLASS(), Awaiting::CLASS(), Init::CLASS()}, Host::CLASS(), StateEvents::HOST);
    fsm->addTransition({Awaiting::CLASS(), Init::CLASS(), Host::CLASS()}, Peer::CLASS(), StateEvents::PEER);
    fsm->addTransition({Peer::CLASS()}, Electing::CLASS(), StateEvents::ELECT);
    fsm->addTransition({Electing::CLASS()}, Awaiting::CLASS(), StateEvents::AWAIT);
    fsm->addTransition({Init::CLASS(), Peer::CLASS(), Host::CLASS(), Electing::CLASS(), Awaiting::CLASS()},
                       Dead::CLASS(), StateEvents::DEAD);
}

void HostController::onConnected()
{
    // Host also accepts PEER, so without this guard each later link would demote a running host.
    if (initialized) return;
    QLOG("HostController initialized.");
    initialized = true;
    makePeer();
}

void HostController::think(double dt)
{
    fsm->think(dt);
}

void HostController::recievePing(const std::string& from)
{
    if (get_isHost()) {
        QLOG("HOST ERROR: '", from, "' is pinging me, but *I'm* the host!");
        return;
    }
    // Restarts the silence clock that Peer::think checks.
    rcvAccumulator = 0;
}

void HostController::recieveVote(const std::string& from)
{
    QLOG("got a host vote from:", from, ", respond...");
    // Answered before the host check, so a voter steps back to Peer even when this player already
    // hosts.
    sendBare(PeerMsg::ELECT_OK, &from);
    if (get_isHost()) {
        QLOG("We're already host, so don't bother electing...");
        return;
    }
    fsm->send(StateEvents::ELECT);
}

void HostController::recieveVoteOK()
{
    // Entering Peer clears the silence clock, giving the winner a full timeout to send its first
    // ping.
    QLOG("my vote was counted, return to being a peer");
    makePeer();
}

void HostController::makeHost()
{
    fsm->send(StateEvents::HOST);
}

void HostController::makePeer()
{
    fsm->send(StateEvents::PEER);
}

void HostController::elect()
{
    fsm->send(StateEvents::ELECT);
}

void HostController::waitForElection()
{
    fsm->send(StateEvents::AWAIT);
}

void HostController::disconnect()
{
    fsm->send(StateEvents::DEAD);
}

bool HostController::get_isHost() const
{
    // Asked for every message sent: the list is made once.
    static const std::vector<const model::StateClass*> states{Host::CLASS()};
    return fsm->inState(states);
}

void HostController::sendBare(int kind, const std::string* peer)
{
    auto* world = game::IWorld::get_current();
    auto mpc = world ? world->multiplayer : nullptr;
    // Without a current world or multiplayer controller the message is silently dropped. With no
    // current level, it carries level id 0.
    if (!mpc) return;
    auto msg = PeerMsg::create(kind, CurrentLevel::id().value_or(0), mpc->objectIds());
    if (peer)
        mpc->send(msg, PeerMsg::deliveryFlag(kind, true), *peer);
    else
        mpc->broadcast(msg, PeerMsg::deliveryFlag(kind));
}

} // namespace server

/*
 * Runs the timed side of host election and state sending. Peer counts silence until it calls an
 * election; Electing votes for lower ids and at once becomes Host or Awaiting; Awaiting takes over
 * if no answer arrives. Peer and Host share sendEntityStates, which differs only in whether shared
 * entities are included. States change the machine through HostController's methods and find the
 * network through the current world.
 */
#include "server/HostStates.h"

#include "app/Builder.h"
#include "game/IWorld.h"
#include "game/World.h"
#include "model/StateRegistry.h"
#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"
#include "server/CurrentLevel.h"
#include "server/HostController.h"
#include "server/IMultiplayerController.h"
#include "server/PeerController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgState.h"
#include "server/SignalServer.h"
#include "util/NetworkRegistry.h"

namespace server {

namespace {

using platform::serial::Bytes;

// Gives null unless the owner holds exactly a HostController*; callers then skip their work on the
// host.
HostController* hostOwner(const std::any& owner)
{
    auto* const* host = std::any_cast<HostController*>(&owner);
    return host ? *host : nullptr;
}

// Returned as a shared_ptr, so the controller stays alive while the caller uses it.
std::shared_ptr<IMultiplayerController> electionController()
{
    auto* world = game::IWorld::get_current();
    return world ? world->multiplayer : nullptr;
}

// Broadcasts the entity states the registry lists (the shared entities only for the host), unless none of
// them has anything to send. The payload and envelope are made afresh each tick in room kept from the last one.
void sendEntityStates(bool withShared)
{
    auto mpc = electionController();
    if (!mpc) return;
    auto& registry = util::NetworkRegistry::get_instance();
    // Checked before any id is taken, so an idle tick uses none.
    if (registry.pawnEntities.empty() && (!withShared || registry.sharedEntities.empty())) return;
    auto& ids = mpc->objectIds();
    thread_local PeerMsgState payload;
    thread_local PeerMsg msg;
    // The envelope's id first, then the payload's, as when both are made.
    msg.uid = ids.next();
    msg.msgType = PeerMsg::ENTITY_STATE;
    msg.levelId = CurrentLevel::id().value_or(0);
    payload.uid = ids.next();
    payload.fill(game::World::frame, withShared ? &registry.sharedEntities : nullptr, registry.pawnEntities);
    // Entities may be listed yet have nothing to send; the two ids are used up all the same.
    if (payload.eid.empty()) return;
    // The previous bytes are moved in as the buffer to write to; the first call on a thread has
    // none and passes an empty one.
    msg.data = platform::serial::Serializer(ids).serialize(payload, msg.data ? std::move(*msg.data) : Bytes());
    mpc->broadcast(msg, PeerMsg::deliveryFlag(PeerMsg::ENTITY_STATE));
}

} // namespace

const model::StateClass* Init::CLASS()
{
    static const auto* c = model::StateRegistry::add<Init>("server.Init");
    return c;
}

const model::StateClass* Peer::CLASS()
{
    static const auto* c = model::StateRegistry::add<Peer>("server.Peer");
    return c;
}

void Peer::enter(const std::any& owner)
{
    QLOG("-----------");
    QLOG("Just a Peer");
    QLOG("-----------");
    // A new peer gets the full timeout, whatever silence was counted before.
    if (auto* host = hostOwner(owner)) host->rcvAccumulator = 0;
}

void Peer::think(double dt, const std::any& owner)
{
    auto* host = hostOwner(owner);
    if (!host) return;
    host->rcvAccumulator += dt;
    // Only a ping or a new entry to Peer clears this clock, so other traffic from the host does
    // not delay an election.
    if (host->rcvAccumulator >= MAX_FAILED_PINGS * HostController::PING_DELAY_SECONDS) {
        QLOG("**************************");
        QLOG("HOST FAULT: no pings recieved - time to elect a new host...");
        QLOG("**************************");
        host->elect();
    }
    stateAccumulator += dt;
    if (stateAccumulator >= HostController::STATE_DELAY_SECONDS) sendState();
}

void Peer::sendState()
{
    // Set to zero, not reduced by the delay, so any overshoot is lost: with frames of 0.06 s a
    // state goes out every 0.12 s.
    stateAccumulator = 0;
    sendEntityStates(false);
}

const model::StateClass* Electing::CLASS()
{
    static const auto* c = model::StateRegistry::add<Electing>("server.Electing");
    return c;
}

// Decides within enter, so the state has no think. With local id "b" and peers "a" and "c", it
// votes for "a", skips "c" and waits; with only "c" it hosts at once.
void Electing::enter(const std::any& owner)
{
    auto* host = hostOwner(owner);
    if (!host) return;
    auto mpc = electionController();
    std::vector<std::string> peers = mpc ? mpc->levelPeerIds() : std::vector<std::string>{};
    QLOG("Need to elect a new host");
    if (peers.empty()) {
        QLOG("We're the last one left, so we're the host now");
        host->makeHost();
        return;
    }
    // Ids compare as text, so "10" sorts below "9". Without a signal server the local id is empty,
    // nothing sorts below it, and this player hosts.
    const std::string local = host->peerController && host->peerController->signalServer
                                  ? host->peerController->signalServer->get_localUser()
                                  : std::string();
    int votes = 0;
    for (const auto& id : peers) {
        if (id < local) {
            vote(id);
            ++votes;
        } else {
            QLOG("Skip this guy:", id, " >= ", local);
        }
    }
    if (votes < 1) {
        QLOG("Noone here to vote for - we'll host");
        host->makeHost();
    } else {
        QLOG("Votes sent, now wait...");
        host->waitForElection();
    }
}

void Electing::vote(const std::string& peer)
{
    QLOG("voting for:", peer);
    // The receiver answers with ELECT_OK, which returns this player to Peer.
    HostController::sendBare(PeerMsg::HOST_ELECT, &peer);
}

const model::StateClass* Awaiting::CLASS()
{
    static const auto* c = model::StateRegistry::add<Awaiting>("server.Awaiting");
    return c;
}

// An ELECT_OK ends the wait early by moving to Peer. Otherwise, after 4 s, the lower ids are taken
// as unreachable and this player hosts.
void Awaiting::think(double dt, const std::any& owner)
{
    accumulator += dt;
    if (accumulator < ELECTION_TIMEOUT) return;
    QLOG("HOST ERROR: no vote responses recieved - we're taking over as host...");
    if (auto* host = hostOwner(owner)) host->makeHost();
}

const model::StateClass* Host::CLASS()
{
    static const auto* c = model::StateRegistry::add<Host>("server.Host");
    return c;
}

void Host::enter(const std::any& owner)
{
    QLOG("==============");
    QLOG("We're the Host");
    QLOG("==============");
    // Done once on taking over, ahead of the first timed state.
    util::NetworkRegistry::get_instance().syncAllNodes(std::nullopt);
}

void Host::think(double dt, const std::any& owner)
{
    auto* host = hostOwner(owner);
    if (!host || !host->peerController) return;
    // Both clocks stand still while no peer is linked or in build mode, and later go on from where
    // they stopped.
    if (host->peerController->p2pPeers.empty() || app::Builder::mode == app::Builder::BUILD_MODE) return;
    pingAccumulator += dt;
    stateAccumulator += dt;
    if (pingAccumulator >= HostController::PING_DELAY_SECONDS) sendPing();
    if (stateAccumulator >= HostController::STATE_DELAY_SECONDS) sendState();
}

void Host::sendPing()
{
    pingAccumulator = 0;
    // A null peer makes this a broadcast, which keeps the silence clocks of the other players from
    // running out.
    HostController::sendBare(PeerMsg::HOST_PING, nullptr);
}

void Host::sendState()
{
    stateAccumulator = 0;
    sendEntityStates(true);
}

// Has no enter or think, so pings, states and elections all stop here.
const model::StateClass* Dead::CLASS()
{
    static const auto* c = model::StateRegistry::add<Dead>("server.Dead");
    return c;
}

} // namespace server

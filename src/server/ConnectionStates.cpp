/*
 * Takes a player from service lookup to live peer links. Entering Connecting requests the
 * signalling and relay data; the reply fills rtcConnectionInfo, from which a PeerController is
 * made and started, and its "complete" event sends CONNECTED to the machine. Connected then
 * listens on that same peer controller, reached through the shared MultiplayerController, for link
 * changes and messages. Both states drop their subscriptions on exit, since the peer controller
 * belongs to the controller and not to them.
 */
#include "server/ConnectionStates.h"

#include "events/RtcEvent.h"
#include "model/StateRegistry.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "server/CurrentLevel.h"
#include "server/MPStateEvents.h"
#include "server/MultiplayerController.h"
#include "server/PeerController.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"

namespace server {

namespace {

// The pointer form of any_cast gives null on a type mismatch instead of throwing. The owner must
// hold exactly a MultiplayerController*; a pointer to a base or derived class does not match.
MultiplayerController* connectionOwner(const std::any& owner)
{
    auto* const* mpc = std::any_cast<MultiplayerController*>(&owner);
    return mpc ? *mpc : nullptr;
}

// A key of a reply object, or null when the reply is no object or lacks it.
const platform::runtime::Json::Value* member(const platform::runtime::Json::Value& value, const char* key)
{
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

// A value of another type counts as absent: {"url": 5} gives none, not "5".
std::optional<std::string> memberText(const platform::runtime::Json::Value& value, const char* key)
{
    const auto* found = member(value, key);
    if (!found || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

} // namespace

const model::StateClass* Disconnected::CLASS()
{
    // The local static registers the class on the first call; later calls return the same pointer.
    static const auto* c = model::StateRegistry::add<Disconnected>("server.Disconnected");
    return c;
}

void Disconnected::enter(const std::any& owner)
{
    auto* mpc = connectionOwner(owner);
    if (!mpc || !mpc->peerController) return;
    QLOG("---------------------");
    QLOG("|    DISCONNECT     |");
    QLOG("---------------------");
    // A copy, so the call does not depend on the owner's field while it runs.
    auto peers = mpc->peerController;
    peers->disconnect();
}

const model::StateClass* Connecting::CLASS()
{
    static const auto* c = model::StateRegistry::add<Connecting>("server.Connecting");
    return c;
}

void Connecting::enter(const std::any& owner)
{
    mpc = connectionOwner(owner);
    // exit sets this flag, so a state entered again would otherwise reject its own reply.
    abort = false;
    rtcConnectionInfo = RtcConnectionInfo();
    loadConnectionInfo();
}

void Connecting::loadConnectionInfo()
{
    QLOG("load Rtc connection info");
    auto client = RESTClient::create("rtc");
    client->verbose = false;
    // The controller keeps the request; the state may be left (and dropped by the machine) before the reply
    // comes, so the handler holds it weakly, and a reply for a state that is gone is an aborted connection.
    if (mpc) mpc->infoRequest = client;
    // Needs the state to be held by a shared_ptr; otherwise the weak pointer is empty and each
    // reply is logged as aborted.
    std::weak_ptr<Connecting> weak = weak_from_this();
    auto handler = [weak](platform::events::Event& event) {
        if (auto self = weak.lock())
            self->onConnectionInfo(event);
        else
            QLOG("connection aborted.");
    };
    client->addEventListener(RESTClientEvent::SUCCESS, handler);
    client->addEventListener(RESTClientEvent::FAILURE, handler);
    RESTClient::Value params = RESTClient::Value::object();
    params["channel"] = MultiplayerController::TEAM_COLLAB;
    client->invoke("combined", params);
}

void Connecting::onConnectionInfo(platform::events::Event& event)
{
    // Covers a late reply to a state that was left but is still alive; the handler's weak pointer
    // covers one already destroyed.
    if (abort || !mpc) {
        QLOG("connection aborted.");
        return;
    }
    auto* rest = dynamic_cast<RESTClientEvent*>(&event);
    if (!rest || rest->response.is_null()) {
        QLOG("ERROR - unable to fetch RTC connection info, abort");
        mpc->disconnect();
        return;
    }
    const auto& reply = rest->response;
    QLOG("Got connection info OK");
    // A missing token or host does not end the attempt: it is passed on as none.
    rtcConnectionInfo.signalToken = memberText(reply, "signal_token");
    rtcConnectionInfo.signalHost = memberText(reply, "signal_host");
    const auto* turn = member(reply, "turn_hosts");
    const auto* v = turn ? member(*turn, "v") : nullptr;
    const auto* servers = v ? member(*v, "iceServers") : nullptr;
    if (servers && servers->is_array()) {
        for (const auto& server : *servers) {
            // Entries past the limit are dropped in list order: of 9 servers the first 6 are kept.
            if (rtcConnectionInfo.iceServers.size() >= MAX_ICE) break;
            ICEServerInfo info;
            info.urls = {memberText(server, "url").value_or("")};
            info.username = memberText(server, "username").value_or("");
            info.credential = memberText(server, "credential").value_or("");
            rtcConnectionInfo.iceServers.push_back(std::move(info));
        }
    } else {
        QLOG("No relay server list in the connection info, going on without relay servers");
    }
    auto* controller = mpc;
    controller->peerController = PeerController::create(rtcConnectionInfo, controller->objectIds());
    controller->peerController->connect();
    // Held weakly because the peer controller keeps this listener and may outlive the state.
    std::weak_ptr<Connecting> weak = weak_from_this();
    _complete = controller->peerController->addEventListener("complete", [weak](platform::events::Event& e) {
        if (auto self = weak.lock()) self->handleConnectionComplete(e);
    });
}

void Connecting::handleConnectionComplete(platform::events::Event& event)
{
    // Disconnected first, so a repeated "complete" cannot send CONNECTED twice.
    _complete.disconnect();
    auto* controller = mpc;
    if (!controller) return;
    // The transition may drop this state, and listeners may release the controller. Both are held
    // until the event has been passed on, and the local pointer is used instead of the member.
    auto keep = controller->shared_from_this();
    auto self = shared_from_this();
    controller->fsm->send(MPStateEvents::CONNECTED);
    controller->dispatchEvent(event);
}

void Connecting::exit(const std::any& owner)
{
    abort = true;
    _complete.disconnect();
}

const model::StateClass* Connected::CLASS()
{
    static const auto* c = model::StateRegistry::add<Connected>("server.Connected");
    return c;
}

void Connected::enter(const std::any& owner)
{
    QLOG("=======================");
    QLOG("MPC CONNECTION COMPLETE");
    QLOG("=======================");
    mpc = connectionOwner(owner);
    if (!mpc || !mpc->peerController) return;
    auto* controller = mpc;
    // Both link handlers capture a bare this, so exit must disconnect them before the state is
    // destroyed.
    _connect = controller->peerController->addEventListener(
        events::RtcEvent::P2P_CONNECT, [this](platform::events::Event& e) { handleP2pConnect(e); });
    _disconnect = controller->peerController->addEventListener(
        events::RtcEvent::P2P_DISCONNECT, [this](platform::events::Event& e) { handleP2pDisconnect(e); });
    // Captures the controller, not the state, so received messages do not pass through this
    // object.
    controller->peerController->peerMsgHandler = [controller](const ReceivedPeerMsg& msg, const std::string& peer) {
        controller->recieve(msg, peer);
    };
    // A level may already be current when the connection completes; it is joined here.
    if (auto level = CurrentLevel::id()) controller->joinLevel(*level);
}

void Connected::handleP2pConnect(platform::events::Event& event)
{
    auto* rtc = dynamic_cast<events::RtcEvent*>(&event);
    if (!rtc || !mpc) return;
    QLOG("New peer connected:", rtc->peer);
    // emplace leaves an existing entry untouched, so the old one is erased first: a peer that
    // links again starts with a fresh ring.
    mpc->jitterBuffers.erase(rtc->peer);
    mpc->jitterBuffers.emplace(rtc->peer, MultiplayerController::StateRing(MultiplayerController::JITTER_SLOTS));
    mpc->playerJoinedLevel(rtc->peer);
}

void Connected::handleP2pDisconnect(platform::events::Event& event)
{
    auto* rtc = dynamic_cast<events::RtcEvent*>(&event);
    if (!rtc || !mpc) return;
    QLOG("Peer disconnected:", rtc->peer);
    mpc->jitterBuffers.erase(rtc->peer);
    mpc->forgetPeerLink(rtc->peer);
    // Pawns are despawned only if removeLevelPeer returns true; the buffer and link data go in
    // either case.
    if (mpc->removeLevelPeer(rtc->peer)) mpc->despawnPawns(rtc->peer);
}

void Connected::exit(const std::any& owner)
{
    _connect.disconnect();
    _disconnect.disconnect();
    // The peer controller may already be gone when the state is left, hence the check.
    if (mpc && mpc->peerController) mpc->peerController->peerMsgHandler = nullptr;
}

} // namespace server

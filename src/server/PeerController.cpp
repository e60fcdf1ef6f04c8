/*
 * Keeps two lists of users, those known from signalling and those with an open link, and moves
 * peer messages between the game and the hosting page. create must be followed by connect before
 * signal events arrive; these fill signalPeers and decide which side opens each link, and the page
 * then reports the outcome through the callbacks registered in init. Outgoing messages are
 * serialised, encoded as text and handed to the page, while incoming texts pass a chain of checks
 * before peerMsgHandler sees them. The page may call back in the middle of a send or a read, so
 * _sending and _reading guard the reused buffers.
 */
#include "server/PeerController.h"

#include "core/IEntity.h"
#include "events/RtcEvent.h"
#include "model/SignalEvent.h"
#include "platform/events/Event.h"
#include "platform/net/ExternalInterface.h"
#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"
#include "platform/serial/TextForm.h"
#include "server/CurrentLevel.h"
#include "server/HostController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgSharedVal.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgState.h"
#include "server/PeerMsgVector.h"
#include "server/ReceivedPeerMsg.h"
#include "server/SignalServer.h"
#include "util/NetworkRegistry.h"

#include <algorithm>

namespace server {

using platform::net::ExternalInterface;
using Value = ExternalInterface::Value;

namespace {

bool listed(const std::vector<std::string>& list, const std::string& user)
{
    // A linear search by exact bytes, so ids that differ only in case count as different users.
    return std::find(list.begin(), list.end(), user) != list.end();
}

// The page calls back with (text...) arguments; a call whose arguments are not all texts is refused.
bool textArgs(const std::vector<Value>& args, size_t count, const char* callback)
{
    // The size is tested first, since the iterator range would otherwise run past the end of a
    // short list. Arguments beyond count are neither checked nor refused.
    bool ok = args.size() >= count && std::all_of(args.begin(), args.begin() + static_cast<long>(count),
                                                  [](const Value& v) { return v.is_string(); });
    if (!ok) QLOG("ERROR - page callback ", callback, " without its text arguments, skipped");
    return ok;
}

} // namespace

PeerController::PeerController(platform::serial::ObjectIds& ids) : objectIds(&ids) { }

// Defined here because the header only forward-declares HostController, and the unique_ptr needs
// the complete type to delete it.
PeerController::~PeerController() = default;

std::shared_ptr<PeerController> PeerController::create(RtcConnectionInfo info, platform::serial::ObjectIds& ids)
{
    // Construction takes two steps: shared_from_this, which init uses, works only once a
    // shared_ptr owns the object, so init can't run inside the constructor. make_shared is no
    // option with a private constructor.
    std::shared_ptr<PeerController> controller(new PeerController(ids));
    controller->init(std::move(info));
    return controller;
}

void PeerController::init(RtcConnectionInfo info)
{
    rtcConnectionInfo = std::move(info);
    hostController = std::make_unique<HostController>(this);
    if (!ExternalInterface::available()) return;
    // The page callbacks hold weak references, so registering them does not keep the controller
    // alive. A callback that arrives after its destruction finds no object and just returns an
    // empty value.
    std::weak_ptr<PeerController> weak = std::static_pointer_cast<PeerController>(shared_from_this());
    ExternalInterface::addCallback("onPeerMsg", [weak](const std::vector<Value>& args) {
        auto self = weak.lock();
        if (self && textArgs(args, 2, "onPeerMsg"))
            self->onPeerMsg(args[0].get<std::string>(), args[1].get<std::string>());
        return Value();
    });
    ExternalInterface::addCallback("onPeerConnect", [weak](const std::vector<Value>& args) {
        auto self = weak.lock();
        if (self && textArgs(args, 1, "onPeerConnect")) self->onPeerConnect(args[0].get<std::string>());
        return Value();
    });
    ExternalInterface::addCallback("onPeerConnectFailed", [weak](const std::vector<Value>& args) {
        auto self = weak.lock();
        if (self && textArgs(args, 1, "onPeerConnectFailed")) self->onPeerConnectFailed(args[0].get<std::string>());
        return Value();
    });
    ExternalInterface::addCallback("onPeerDisconnect", [weak](const std::vector<Value>& args) {
        auto self = weak.lock();
        if (self && textArgs(args, 1, "onPeerDisconnect")) self->onPeerDisconnect(args[0].get<std::string>());
        return Value();
    });
    Value servers = Value::array();
    for (const auto& server : rtcConnectionInfo.iceServers) {
        Value record = Value::object();
        record["urls"] = server.urls;
        record["username"] = server.username;
        record["credential"] = server.credential;
        servers.push_back(std::move(record));
    }
    ExternalInterface::call("rtcXirsys.setICE", {servers});
}

// The signal handler holds a weak reference, because the controller owns signalServer and a strong
// one stored there would form a cycle that frees neither. A missing host or token is passed on as
// an empty text.
void PeerController::connect()
{
    signalServer = std::make_shared<SignalServer>();
    std::weak_ptr<PeerController> weak = std::static_pointer_cast<PeerController>(shared_from_this());
    signalServer->connectWebsocket(rtcConnectionInfo.signalHost.value_or(""),
                                   rtcConnectionInfo.signalToken.value_or(""), [weak](const model::SignalEvent& event) {
                                       if (auto self = weak.lock()) self->signalEventHandler(event);
                                   });
}

std::string PeerController::localUser() const
{
    return signalServer ? signalServer->get_localUser() : std::string();
}

void PeerController::think(double dt)
{
    hostController->think(dt);
}

void PeerController::sendPeerMsg(const PeerMsg& msg, bool flag, const std::optional<std::string>& peer)
{
    // A send is already inside the page and _sendBytes may still be in use further up the stack,
    // so this message is serialised into a temporary.
    if (_sending) {
        sendSerializedPeerMsg(platform::serial::Serializer(*objectIds).serialize(msg), flag, peer);
        return;
    }
    // The buffer is moved into the serializer and the result moved back, which lets its capacity
    // carry over to the next message.
    _sendBytes = platform::serial::Serializer(*objectIds).serialize(msg, std::move(_sendBytes));
    sendSerializedPeerMsg(_sendBytes, flag, peer);
}

void PeerController::sendSerializedPeerMsg(const platform::serial::Bytes& bytes, bool flag,
                                           const std::optional<std::string>& peer)
{
    if (!ExternalInterface::available()) return;
    static const std::string SEND_P2P = "rtcXirsys.sendP2P";
    static const std::string BROADCAST_P2P = "rtcXirsys.broadcastP2P";
    // Reached when the page, during the call further down, delivers a message whose handler sends
    // a reply. Writing to _sendArgs here would change the arguments of the call still running.
    if (_sending) {
        std::string text = platform::serial::TextForm::encode(bytes);
        if (peer)
            ExternalInterface::call(SEND_P2P, {text, *peer, flag});
        else
            ExternalInterface::call(BROADCAST_P2P, {text, flag});
        return;
    }
    // The arguments are kept between sends; the text is written into the room of the last one.
    size_t count = peer ? 3 : 2;
    // A broadcast has two arguments (text, flag) and a send to one peer three (text, peer, flag).
    // A change between the two forms rebuilds the list, and the first entry must be a string
    // before get_ref can hand out a reference to it.
    if (_sendArgs.size() != count || !_sendArgs[0].is_string()) {
        _sendArgs.assign(count, Value());
        _sendArgs[0] = std::string();
    }
    platform::serial::TextForm::encode(bytes, _sendArgs[0].get_ref<std::string&>());
    if (peer) _sendArgs[1] = *peer;
    // The flag goes last in both forms: index 1 for a broadcast, index 2 for a send to one peer.
    _sendArgs[count - 1] = flag;
    // Set only around the page call, the one point where control can come back into this object
    // during a send.
    _sending = true;
    ExternalInterface::call(peer ? SEND_P2P : BROADCAST_P2P, _sendArgs);
    _sending = false;
}

void PeerController::onPeerMsg(const std::string& text, const std::string& from)
{
    if (!peerMsgHandler) {
        QLOG("ERROR! No handler available for new RTC msg!");
        return;
    }
    // Checked before decoding, so an oversized text costs no decoding work. The limit is 1048576
    // bytes of Base64, about 786432 bytes decoded; a text of exactly the limit still passes.
    if (text.size() > MAX_TEXT_BYTES) {
        QLOG("ERROR: dropped a peer message of ", text.size(), " bytes from ", from, " (more than ", MAX_TEXT_BYTES,
             ")");
        return;
    }
    // A message read while the handler of another still acts on its record (a page that answers at once) is read
    // into room of its own.
    if (_reading) {
        PeerController::Reading own;
        readPeerMsg(text, from, own);
        return;
    }
    _reading = true;
    readPeerMsg(text, from, _read);
    _reading = false;
}

// Runs the checks in a fixed order: Base64, envelope, kind, payload, level. Each failure returns
// before the shared id counter or the handler is touched; only the buffers in room have changed by
// then. The record handed to the handler lives in room, which a later message may reuse, so a
// handler that needs it longer must copy it.
void PeerController::readPeerMsg(const std::string& text, const std::string& from, Reading& room)
{
    // A text that is not Base64 is logged by the decoder.
    if (!platform::serial::TextForm::decode(text, room.bytes)) return;
    // Checked in full with a scratch counter first, so that a refused message changes nothing here.
    platform::serial::ObjectIds scratch;
    ReceivedPeerMsg& msg = room.msg;
    if (!platform::serial::Serializer(scratch).tryUnserializeInto<PeerMsg>(room.bytes, msg.envelope)) return;
    if (!PeerMsg::isKnownKind(msg.envelope.msgType)) {
        QLOG("Error, unknown peer message type found:", msg.envelope.msgType);
        return;
    }
    // The payload is read here once, and the handler acts on that very record.
    if (!msg.readPayload(scratch)) return;
    auto level = CurrentLevel::id();
    if (!level) {
        QLOG("Ignore messages while no level is current, from:", from);
        return;
    }
    // Peers may be in different levels of one session: with level 5 current here, a message sent
    // from level 7 is dropped, though its payload was well formed.
    if (msg.envelope.levelId != *level) {
        QLOG("Ignore messages from level:", msg.envelope.levelId);
        return;
    }
    objectIds->observe(scratch.counter());
    // The handler is copied because it may replace or clear peerMsgHandler while it runs, which
    // would destroy the function being executed. The extra reference likewise keeps this object
    // alive if the handler lets go of its last owner.
    auto handler = peerMsgHandler;
    auto keep = shared_from_this();
    handler(msg, from);
}

void PeerController::onPeerConnect(const std::string& user)
{
    // A repeated report stops here, so it neither lists the user twice nor raises the events
    // again.
    if (listed(p2pPeers, user)) {
        QLOG("peer already exists in p2p list:", user);
        return;
    }
    p2pPeers.push_back(user);
    sortPeers(p2pPeers);
    QLOG("peer connected -> [", user, "] peers connected:", static_cast<int>(p2pPeers.size()), "( out of ",
         static_cast<int>(signalPeers.size()), ")");
    dumpPeers();
    // Listeners may release the controller, so it is kept until the last dispatch. The list is
    // already updated and sorted at this point; the order is then the complete event, the host
    // controller, and the P2P_CONNECT event.
    auto keep = shared_from_this();
    onConnected();
    hostController->onConnected();
    events::RtcEvent event(events::RtcEvent::P2P_CONNECT, user);
    dispatchEvent(event);
}

// Called by the page and also by removePeer. Erasing leaves the rest of the list in sorted order.
// The event goes out whether or not the user was listed, so a listener can't take it as proof that
// a link had been open.
void PeerController::onPeerDisconnect(const std::string& user)
{
    auto it = std::find(p2pPeers.begin(), p2pPeers.end(), user);
    if (it != p2pPeers.end())
        p2pPeers.erase(it);
    else
        QLOG("ERROR: leaving user not found in P2P peer list:", user);
    auto keep = shared_from_this();
    events::RtcEvent event(events::RtcEvent::P2P_DISCONNECT, user);
    dispatchEvent(event);
    dumpPeers();
}

void PeerController::onPeerConnectFailed(const std::string& user)
{
    // Only a user still on the signalling channel is worth another try; removePeer has taken out
    // one who left.
    if (!listed(signalPeers, user)) {
        QLOG("Warning: user failed to P2P connect, but they left - so give up:", user);
    } else {
        QLOG("P2P FAILED:", user);
        // The same rule as for joins, so exactly one side dials again. With local user b and
        // failed user a, a < b holds and b reconnects, while on a's side b < a is false and it
        // waits. Before connect the local id is empty, no id sorts below it, and this side waits.
        if (user < localUser()) {
            QLOG("my job to reconnect...");
            connectPeer(user);
        } else {
            QLOG("wait for them to call me back...");
        }
    }
    dumpPeers();
}

void PeerController::connectPeer(const std::string& user)
{
    if (ExternalInterface::available()) {
        QLOG("to JS: rtcXirsys.connectPeer (", user, ") >>>>>>>>");
        ExternalInterface::call("rtcXirsys.connectPeer", {user});
    }
    // For the calls made in this class the user is already listed and this changes nothing; it
    // matters for a direct call with a new user. The user is recorded even without the page
    // bridge.
    addSignalPeer(user);
}

// The result tells the signal handler whether the user is new; for a known one it returns false,
// and the handler does not dial again.
bool PeerController::addSignalPeer(const std::string& user)
{
    if (listed(signalPeers, user)) return false;
    signalPeers.push_back(user);
    QLOG("added peer to signal peers list:", user);
    dumpPeers();
    return true;
}

void PeerController::removePeer(const model::SignalEvent& event)
{
    std::string user = event.fromUsername.value_or("");
    QLOG("peer has left -> [", user, "] signal peers:", static_cast<int>(signalPeers.size()),
         " p2p:", static_cast<int>(p2pPeers.size()));
    auto it = std::find(signalPeers.begin(), signalPeers.end(), user);
    if (it != signalPeers.end())
        signalPeers.erase(it);
    else
        QLOG("ERROR: leaving user not found in SIGNAL peer list:", user);
    // Leaving the signalling channel also ends the peer link in the books, so the user is dropped
    // from both lists.
    onPeerDisconnect(user);
}

void PeerController::sendFullGameState(const std::string& peer)
{
    QLOG("send *FULL* game state");
    // Iterates over a copy, because a send can run page callbacks that change dynamicSpawnList and
    // so invalidate the iterators. The stored bytes are already serialised and go out as they are,
    // with the flag set as deliveryFlag has it for spawns.
    auto list = dynamicSpawnList;
    for (const auto& bytes : list) {
        QLOG("Send serialized game state to peer:", peer);
        sendSerializedPeerMsg(bytes, true, peer);
    }
    auto& registry = util::NetworkRegistry::get_instance();
    // Shared nodes and shared entities are brought up to date by the host alone; every peer does
    // so for its own pawns below. Marking an entity sends nothing by itself: the mark is taken up
    // when PeerMsgState next collects it.
    if (hostController->get_isHost()) {
        registry.syncAllNodes(peer);
        for (const auto& entity : registry.sharedEntities)
            if (entity) entity->netStateDirty = true;
    }
    for (const auto& entity : registry.pawnEntities) {
        QLOG("---- sync pawns ----");
        if (entity && entity->isMine) {
            QLOG("send pawn state:", entity->toString());
            entity->netStateDirty = true;
        }
    }
}

// Raised for each newly connected peer, not just the first, so listeners must cope with repeated
// complete events.
void PeerController::onConnected()
{
    QLOG("A peer has connected, continue...");
    platform::events::Event complete("complete");
    dispatchEvent(complete);
}

// Byte order, the same comparison that decides who dials, so peers that hold the same ids get the
// same list whatever order they arrived in.
void PeerController::sortPeers(std::vector<std::string>& list)
{
    std::sort(list.begin(), list.end());
}

void PeerController::disconnect()
{
    // The host controller goes first, while the page has not yet been told to drop the links.
    hostController->disconnect();
    if (ExternalInterface::available()) ExternalInterface::call("rtcXirsys.disconnect", {});
}

void PeerController::dumpPeers() const
{
    QLOG(" ------ SIGNAL PEERS ------ ");
    for (const auto& p : signalPeers) QLOG(p);
    QLOG(" ------   P2P  PEERS ------ ");
    for (const auto& p : p2pPeers) QLOG(p);
}

void PeerController::signalEventHandler(const model::SignalEvent& event)
{
    const std::string type = event.get_type().value_or("null");
    QLOG("Got new signal event:", type);
    const std::string local = localUser();
    if (type == model::SignalEvent::JOIN) {
        if (!event.fromUsername) {
            QLOG("ERROR - join event without a user, skipped");
            return;
        }
        const std::string& user = *event.fromUsername;
        QLOG("Peer Join event found for user:", user);
        // A user already listed, for instance through an earlier PEERS event, is not dialled a
        // second time.
        if (!addSignalPeer(user)) return;
        // The greater id dials: local user c calls a joining a, but waits for a joining d to call.
        if (user < local) {
            QLOG("Connect to joining peer:", user);
            connectPeer(user);
        } else {
            QLOG("wait for joining peer to connect");
        }
    } else if (type == model::SignalEvent::LEAVE) {
        QLOG("Peer Leave event found");
        if (!event.fromUsername) {
            QLOG("ERROR - leave event without a user, skipped");
            return;
        }
        removePeer(event);
    } else if (type == model::SignalEvent::MESSAGE) {
        QLOG("Ingore signal message");
    } else if (type == model::SignalEvent::PEERS) {
        // The list may contain the local user, who must not become a peer of itself. A known user
        // is skipped with continue, so that the ones after it are still handled.
        for (const auto& user : event.users) {
            if (user == local) continue;
            QLOG("Peer:", user, "(peer)");
            if (!addSignalPeer(user)) continue;
            if (user < local) {
                QLOG("Connect to peer:", user);
                connectPeer(user);
            } else {
                QLOG("Wait for peer connect:", user);
            }
        }
    } else {
        QLOG("ERROR: unexpected event type on signal connect:", type);
    }
}

} // namespace server

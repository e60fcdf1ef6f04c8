/*
 * Runs a game's side of multiplayer play: outgoing events, pointer moves and spawns are wrapped in
 * envelopes and handed to the peer controller, and accepted messages enter through recieve, which
 * dispatches them by type. Entity states take a detour: handleStateUpdate filters them into a ring
 * per peer, and think takes them out at a fixed pace for applyState. Pawns of other players get
 * local ids, and pawnMap translates a sender's ids into those, so states, clicks and despawns
 * depend on it. Pawn templates wait for onLevelLoaded before they are spawned for the peers that
 * have joined.
 */
#include "server/MultiplayerController.h"

#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/IEntity.h"
#include "events/DespawnEvent.h"
#include "events/RtcEvent.h"
#include "events/SpawnEvent.h"
#include "game/Level.h"
#include "game/World.h"
#include "platform/app/Clock.h"
#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"
#include "server/ConnectionStates.h"
#include "server/CurrentLevel.h"
#include "server/HostController.h"
#include "server/MPStateEvents.h"
#include "server/PeerController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgSharedVal.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgVector.h"
#include "server/RESTClient.h"
#include "server/ReceivedPeerMsg.h"
#include "server/SignalServer.h"
#include "ui/KeyHandler.h"
#include "util/NetworkDebugDraw.h"
#include "util/NetworkRegistry.h"
#include "util/ReplicationPolicy.h"
#include "util/UUID.h"

#include <algorithm>

namespace server {

namespace {

// An entity without a class counts as not replicated, so applyState refuses a state for it unless
// the sender's pawn map leads to it.
int policyOf(const core::IEntity& entity)
{
    auto* cls = entity.get_entityClass();
    return cls ? cls->get_replicationPolicy() : util::ReplicationPolicy::None;
}

// Borrowed pointer, null when the current world is not a game::World or has no level. Callers test
// it before use.
game::Level* mpCurrentLevel()
{
    auto* world = dynamic_cast<game::World*>(game::IWorld::get_current());
    return world ? world->get_currentLevel().get() : nullptr;
}

} // namespace

// Keeps the address of ids, not a copy, so the registry passed in has to outlive the controller.
MultiplayerController::MultiplayerController(platform::serial::ObjectIds& ids) : _ids(&ids) { }

MultiplayerController::~MultiplayerController() = default;

// The constructor is private, so controllers are made here, which puts them under a shared_ptr
// from the start. The methods that call shared_from_this rely on that.
std::shared_ptr<MultiplayerController> MultiplayerController::create(platform::serial::ObjectIds& ids)
{
    std::shared_ptr<MultiplayerController> controller(new MultiplayerController(ids));
    controller->init();
    return controller;
}

void MultiplayerController::init()
{
    // The machine gets a plain pointer to this controller as its context. The controller owns the
    // machine, so a shared pointer here would form a cycle.
    fsm = std::make_unique<model::FSM>(Disconnected::CLASS(), std::any(this));
    fsm->addTransition({Disconnected::CLASS()}, Connecting::CLASS(), MPStateEvents::CONNECT);
    fsm->addTransition({Connecting::CLASS()}, Connected::CLASS(), MPStateEvents::CONNECTED);
    // DISCONNECT is accepted while still connecting too, so an attempt that has not finished can
    // be abandoned.
    fsm->addTransition({Connected::CLASS(), Connecting::CLASS()}, Disconnected::CLASS(), MPStateEvents::DISCONNECT);
    jitterBuffers.clear();
}

// Gives 0 when there is no current level. broadcast makes its own check of the level and drops
// such a message.
int MultiplayerController::levelIdForSend() const
{
    return CurrentLevel::id().value_or(0);
}

// Connecting does not count as connected: broadcast and send drop messages until the machine has
// reached Connected.
bool MultiplayerController::isConnected() const
{
    // Asked for every message sent: the list is made once.
    static const std::vector<const model::StateClass*> states{Connected::CLASS()};
    return fsm->inState(states);
}

void MultiplayerController::think()
{
    // Holds a reference until the method returns, so a callback that releases the last outside
    // owner cannot destroy the controller in the middle of a tick.
    auto keep = shared_from_this();
    util::NetworkDebugDraw::get_instance()->think();
    double now = platform::app::Clock::getTimer() / 1000.0;
    // deltaStart begins at 0, so the first call's delta is the whole clock reading: a timer at
    // 5000 gives 5.0 seconds. Later calls measure from the previous one.
    double delta = now - deltaStart;
    deltaEnd = now;
    deltaStart = now;
    if (peerController) {
        // The local copy keeps the peer controller alive should its own think lead to the member
        // being reset.
        auto peers = peerController;
        peers->think(delta);
    }
    stateAccumulator += delta;
    // The peer controller thinks on every call, but states and the pointer position below are
    // handled only once this much time has gathered.
    if (stateAccumulator < HostController::STATE_DELAY_SECONDS) return;
    // The peers are listed first: applying a state may take a peer's buffer away. The list keeps its room.
    auto& peers = _tickPeers;
    peers.clear();
    for (const auto& [peer, ring] : jitterBuffers) peers.push_back(peer);
    for (const auto& peer : peers) {
        // Looked up again for each peer, since an earlier applyState may have removed the ring. At
        // most one state per peer is applied in a pass.
        auto ring = jitterBuffers.find(peer);
        if (ring == jitterBuffers.end()) continue;
        if (auto state = ring->second.shift()) applyState(peer, *state);
    }
    auto& registry = util::NetworkRegistry::get_instance();
    // The dirty flag merges pointer movement: however often the pointer moved since the last pass,
    // one message with the latest position goes out.
    if (registry.netMouseOutDirty) {
        sendMousePos(static_cast<int>(registry.netMouseOut.x), static_cast<int>(registry.netMouseOut.y));
        registry.netMouseOutDirty = false;
    }
    // Set to 0 rather than reduced by the delay, so overrun is discarded. After a long pause one
    // pass runs, not a burst of them to catch up.
    stateAccumulator = 0;
}

void MultiplayerController::connect()
{
    fsm->send(MPStateEvents::CONNECT);
}

// Takes the peers' pawns out of the level before the machine leaves its state. cleanup sends the
// same event but leaves the pawns in place.
void MultiplayerController::disconnect()
{
    auto keep = shared_from_this();
    // A copy of the ids, because despawnPawns dispatches events whose listeners may change
    // levelPeers during the loop.
    std::vector<std::string> peers = levelPeerIds();
    for (const auto& peer : peers) despawnPawns(peer);
    fsm->send(MPStateEvents::DISCONNECT);
}

void MultiplayerController::cleanup()
{
    fsm->send(MPStateEvents::DISCONNECT);
}

// Needs a connection, a peer controller and a current level. If one is missing the message is
// logged and dropped, not kept for later, and the caller gets no result to tell it so.
void MultiplayerController::broadcast(const PeerMsg& msg, bool flag)
{
    if (!isConnected() || !peerController) {
        QLOG("Warning: cannot send mpc message while disconnected");
        return;
    }
    if (!CurrentLevel::id()) {
        QLOG("Warning: no current level, peer message not sent");
        return;
    }
    peerController->sendPeerMsg(msg, flag, std::nullopt);
}

void MultiplayerController::send(const PeerMsg& msg, bool flag, const std::string& peer)
{
    if (!isConnected() || !peerController) {
        QLOG("Warning: cannot send mpc message while disconnected");
        return;
    }
    if (!CurrentLevel::id()) {
        QLOG("Warning: no current level, peer message not sent");
        return;
    }
    peerController->sendPeerMsg(msg, flag, peer);
}

// Uses find rather than operator[], so a peer without a ring is ignored and does not gain one.
void MultiplayerController::resetJitter(const std::string& peer)
{
    auto ring = jitterBuffers.find(peer);
    if (ring != jitterBuffers.end()) ring->second.reset();
}

// Each payload is fetched by the type its message kind calls for, and a message without that
// payload is silently ignored. Host messages go to the host controller and do nothing while there
// is none.
void MultiplayerController::recieve(const ReceivedPeerMsg& received, const std::string& peer)
{
    auto keep = shared_from_this();
    auto* host = peerController ? peerController->hostController.get() : nullptr;
    const PeerMsg& msg = received.envelope;
    switch (msg.msgType) {
    case PeerMsg::HOST_PING:
        if (!host) return;
        // Tested before recievePing runs, so the role held when the ping arrived decides. A ping
        // that reaches this player while it is the host does not change whom believedHost names.
        if (!host->get_isHost()) pingedBy = peer;
        host->recievePing(peer);
        break;
    case PeerMsg::HOST_ELECT:
        if (host) host->recieveVote(peer);
        break;
    case PeerMsg::ELECT_OK:
        if (host) host->recieveVoteOK();
        break;
    case PeerMsg::SHARED_VAL:
        if (auto* payload = received.get<PeerMsgSharedVal>())
            util::NetworkRegistry::get_instance().handleSharedValueUpdate(*payload);
        break;
    case PeerMsg::ENTITY_STATE:
        if (auto* payload = received.get<PeerMsgState>()) handleStateUpdate(*payload, peer);
        break;
    case PeerMsg::EVENT:
        if (auto* payload = received.get<PeerMsgEvent>()) handleRemoteEvent(*payload, peer);
        break;
    case PeerMsg::SPAWN:
        if (auto* payload = received.get<PeerMsgSpawn>()) handleRemoteSpawn(*payload, peer);
        break;
    case PeerMsg::MOUSE_MOVE:
        if (auto* payload = received.get<PeerMsgVector>()) {
            handleRemoteMouseMove(*payload, peer);
            resetJitter(peer);
        }
        break;
    // The click handler neither reports to the debug display nor resets the jitter ring, so both
    // happen here. For keys and level events handleRemoteEvent resets the ring itself.
    case PeerMsg::MOUSE_CLICK:
        if (auto* payload = received.get<PeerMsgMouse>()) {
            handleRemoteMouseClick(*payload, peer);
            util::NetworkDebugDraw::get_instance()->eventIn(peer);
            resetJitter(peer);
        }
        break;
    default:
        QLOG("Error, unknown peer message type found:", msg.msgType);
    }
}

// The event is serialized first and becomes the data of the envelope, so the envelope can be read
// without knowing the payload's type. sendMousePos and dynamicPawnSpawn nest theirs in the same
// way.
void MultiplayerController::sendEvent(int event, int value)
{
    auto msg = PeerMsg::create(PeerMsg::EVENT, levelIdForSend(), *_ids);
    msg.data = platform::serial::Serializer(*_ids).serialize(PeerMsgEvent::create(event, value, *_ids));
    broadcast(msg, PeerMsg::deliveryFlag(PeerMsg::EVENT));
}

void MultiplayerController::sendMousePos(int x, int y)
{
    auto msg = PeerMsg::create(PeerMsg::MOUSE_MOVE, levelIdForSend(), *_ids);
    // Stamped with the local frame so that the receiver's handleRemoteMouseMove can discard a move
    // that arrives after a newer one.
    msg.data = platform::serial::Serializer(*_ids).serialize(PeerMsgVector::create(game::World::frame, x, y, *_ids));
    broadcast(msg, PeerMsg::deliveryFlag(PeerMsg::MOUSE_MOVE));
}

// ---- entity states ------------------------------------------------------------------------------------------

void MultiplayerController::handleStateUpdate(const PeerMsgState& state, const std::string& peer)
{
    // Frames are the sender's own count. With 120 as the last one accepted, 119 is dropped, while
    // a second 120 passes because the test is strict.
    auto last = lastPeerFrame.find(peer);
    if (last != lastPeerFrame.end() && state.f < last->second) {
        QLOG("----------------------------------------------");
        QLOG("-----------SKIPPED OUT OF ORDER FRAME---------");
        QLOG("----------------------------------------------");
        return;
    }
    auto time = lastPeerTime.find(peer);
    // Age is counted in local frames since something from this peer was last timed here. A peer
    // not yet timed is measured from frame 0.
    int age = game::World::frame - (time != lastPeerTime.end() ? time->second : 0);
    // Ages 5 to 29 are skipped; up to 4 the stream is steady, and from 30 on a state is taken
    // however late. Last time 100, now 110: age 10, skipped.
    if (age > MAX_STATE_FRAME_SKIP && age < NEEDS_UPDATE_AFTER) {
        QLOG("---------------------------------------------");
        QLOG("-----------SKIPPED OUT OF DATE FRAME---------");
        QLOG("---------------------------------------------");
        QLOG("age:", age);
        // Restarts the age count although the state is dropped, so the next one is measured from
        // here: after a skip at frame 110, a state at 112 has age 2 and passes. The peer's last
        // accepted frame stays as it was.
        lastPeerTime[peer] = game::World::frame;
        return;
    }
    // Checked before the frame and time below are recorded, so a state that has nowhere to go does
    // not count as the peer's latest.
    auto ring = jitterBuffers.find(peer);
    if (ring == jitterBuffers.end()) {
        QLOG("ERROR: state from a peer without a link buffer dropped:", peer);
        return;
    }
    if (last != lastPeerFrame.end())
        last->second = state.f;
    else
        lastPeerFrame.emplace(peer, state.f);
    if (time != lastPeerTime.end())
        time->second = game::World::frame;
    else
        lastPeerTime.emplace(peer, game::World::frame);
    StateRing& queue = ring->second;
    if (queue.get_cap() > 0) {
        // The state the push drops lends its room to the new one, unless something still holds it.
        auto& slot = queue.nextSlot();
        // A use count of 1 means the ring alone holds the old state, so it can be overwritten
        // without changing one that someone is still reading.
        if (slot && slot.use_count() == 1)
            *slot = state;
        else
            slot = std::make_shared<PeerMsgState>(state);
        queue.push(slot);
    }
    util::NetworkDebugDraw::get_instance()->stateIn(peer);
}

// Answers in order: this player if it is the host, then the last pinger, then the lowest id. With
// "b" here and peers "a" and "c" the answer is "a"; with "a" here and peer "b" it is nullopt,
// meaning this player. An empty level also gives nullopt.
std::optional<std::string> MultiplayerController::believedHost() const
{
    if (peerController && peerController->hostController->get_isHost()) return std::nullopt;
    // A pinger that is no longer in the level is passed over, and the lowest id decides instead.
    if (pingedBy && levelPeers.count(*pingedBy)) return pingedBy;
    std::string local = peerController ? peerController->localUser() : std::string();
    if (levelPeers.empty()) return std::nullopt;
    // levelPeers is sorted in std::string's order, so its first key is the lowest, and the
    // comparison with the local id below uses that same order.
    const std::string& lowest = levelPeers.begin()->first;
    if (!local.empty() && local < lowest) return std::nullopt;
    return lowest;
}

void MultiplayerController::applyState(const std::string& peer, const PeerMsgState& state)
{
    auto& registry = util::NetworkRegistry::get_instance();
    auto map = pawnMap.find(peer);
    const std::map<int, int>* pawns = map != pawnMap.end() ? &map->second : nullptr;
    // Whether the sender is the host as this player believes it, asked once per state and only when a Shared
    // entity needs it. Applying a state changes neither the level's peers nor the last ping's sender.
    std::optional<bool> fromHost;
    // Plain pointers: applying a state moves bodies and releases no entity.
    for (size_t i = 0; i < state.eid.size(); ++i) {
        int id = state.eid[i];
        core::IEntity* entity = nullptr;
        // The sender's map comes first because its ids are its own: if it maps 7 to 1003, an entry
        // for 7 moves local entity 1003 even when another entity here has id 7.
        if (pawns) {
            auto mapped = pawns->find(id);
            if (mapped != pawns->end()) entity = registry.findEntity(mapped->second);
        }
        // Reached when the sender has no mapping for the id, or when the mapped entity is gone.
        // The id is then looked up as a local one, and from here on only a Shared entity may be
        // moved.
        if (!entity) {
            auto* found = registry.findEntity(id);
            if (!found) {
                QLOG("ERROR: got state for unknown entity:", id);
                continue;
            }
            int policy = policyOf(*found);
            // A pawn found by its local id rather than through the sender's map is not shown to be
            // the sender's, so it is left alone.
            if (policy == util::ReplicationPolicy::Pawn) {
                if (!pawns) {
                    QLOG("ERROR - got state update for peer without pawn map: ", peer);
                } else {
                    QLOG("ERROR - no entity for id ", id, " may have been added while game was running?");
                    dumpPawnMap();
                    registry.dumpEntities();
                }
                continue;
            }
            if (policy != util::ReplicationPolicy::Shared) {
                QLOG("ERROR: refused a state for entity ", id, ", which is not replicated, from ", peer);
                continue;
            }
            // An empty optional equals no peer id, so while this player believes itself the host,
            // states for Shared entities are refused from everyone.
            if (!fromHost) fromHost = believedHost() == peer;
            if (!*fromHost) {
                QLOG("ERROR: refused a state for shared entity ", id, " from ", peer, ", who is not the host");
                continue;
            }
            entity = found;
        }
        // The value lists run parallel to eid: index i describes one entity in all of them. An
        // entity without physics is passed over.
        if (entity->physics) entity->physics->applyState(state.x[i], state.y[i], state.r[i], state.vx[i], state.vy[i]);
    }
}

// ---- remote input -------------------------------------------------------------------------------------------

void MultiplayerController::handleRemoteEvent(const PeerMsgEvent& event, const std::string& peer)
{
    QLOG("---------------------------------------------");
    switch (event.event) {
    case PeerMsgEvent::KEY_DOWN:
        QLOG("Got remote key down event.");
        ui::KeyHandler::remoteKeyHandler(peer, event.value, true);
        util::NetworkDebugDraw::get_instance()->eventIn(peer);
        break;
    case PeerMsgEvent::KEY_UP:
        QLOG("Got remote key up event.");
        ui::KeyHandler::remoteKeyHandler(peer, event.value, false);
        util::NetworkDebugDraw::get_instance()->eventIn(peer);
        break;
    case PeerMsgEvent::LEAVE_LVL:
        QLOG("Got remote LEAVE_LVL event:", peer);
        // removeLevelPeer returns false for a peer not in the level, so a repeated LEAVE_LVL does
        // not despawn again.
        if (removeLevelPeer(peer)) despawnPawns(peer);
        break;
    // Joining is a two-step exchange: the newcomer sends JOIN_LVL, and those present answer with
    // IN_LVL. IN_LVL is not answered by another level event, which ends the exchange.
    case PeerMsgEvent::JOIN_LVL:
        QLOG("Got remote JOIN_LVL event:", peer);
        playerJoinedLevel(peer);
        break;
    case PeerMsgEvent::IN_LVL:
        QLOG("Got remote IN_LVL event:", peer);
        onInLevel(peer);
        break;
    default:
        break;
    }
    resetJitter(peer);
    QLOG("---------------------------------------------");
}

void MultiplayerController::handleRemoteMouseMove(const PeerMsgVector& move, const std::string& peer)
{
    auto last = lastPeerMouse.find(peer);
    // A move with the same frame as the last one is still accepted; only an older frame is
    // dropped.
    if (last != lastPeerMouse.end() && move.f < last->second) return;
    lastPeerMouse[peer] = move.f;
    util::NetworkRegistry::get_instance().setNetMouseIn(peer, move.x, move.y);
}

void MultiplayerController::handleRemoteMouseClick(const PeerMsgMouse& click, const std::string& peer)
{
    QLOG("mouse click event from remote");
    auto map = pawnMap.find(peer);
    if (map == pawnMap.end()) {
        QLOG("ERROR! got mouse click from pawn with no mapping from:", peer);
        return;
    }
    auto mapped = map->second.find(click.entityId);
    // A click on something outside the sender's pawn map is still passed on, with 0 as its local
    // id. A sender with no map at all was turned away above.
    int localId = mapped != map->second.end() ? mapped->second : 0;
    util::NetworkRegistry::get_instance().setNetClickIn(peer, click.event, click.global, localId);
}

// ---- level membership and pawns -----------------------------------------------------------------------------

void MultiplayerController::joinLevel(int levelId)
{
    QLOG("send JOIN_LVL");
    // Returns before inLevel is set, so the join can be tried again once connected.
    if (!isConnected()) {
        QLOG("Cannot join level unless connected");
        return;
    }
    if (!inLevel)
        sendEvent(PeerMsgEvent::JOIN_LVL, levelId);
    else
        QLOG("Skipping join level, already joined");
    inLevel = true;
}

// Has no connection test of its own: without a link broadcast drops the message, but inLevel is
// cleared all the same, so a later joinLevel announces the player again.
void MultiplayerController::leaveLevel(int levelId)
{
    QLOG("send LEAVE_LVL");
    if (inLevel)
        sendEvent(PeerMsgEvent::LEAVE_LVL, levelId);
    else
        QLOG("Skipping leave level, already left");
    inLevel = false;
}

// Answers a newcomer. A duplicate join stops at addLevelPeer, so its pawns and the full state are
// not sent out twice.
void MultiplayerController::playerJoinedLevel(const std::string& peer)
{
    if (!addLevelPeer(peer)) {
        QLOG("ignore duplicate join");
        return;
    }
    QLOG("New Peer - add pawns");
    // The reply is broadcast, so peers that already know this player receive it too; their
    // addLevelPeer then finds it listed and they spawn nothing new.
    sendEvent(PeerMsgEvent::IN_LVL, levelIdForSend());
    spawnPawns(peer);
    if (peerController) peerController->sendFullGameState(peer);
}

// The newcomer's side of the exchange, run for each player that answers. The full state is sent
// even to a peer already listed.
void MultiplayerController::onInLevel(const std::string& peer)
{
    if (addLevelPeer(peer)) {
        auto* level = mpCurrentLevel();
        if (level && level->get_loaded()) {
            QLOG("Spawn peers");
            spawnPawns(peer);
        } else {
            QLOG("ERROR! spawn pawns failed - level data not loaded");
        }
    }
    if (peerController) peerController->sendFullGameState(peer);
}

bool MultiplayerController::addLevelPeer(const std::string& peer)
{
    if (levelPeers.count(peer)) return false;
    // Listed before the event goes out, so a listener that asks for the level's peers finds the
    // new one. removeLevelPeer likewise erases after its event, so listeners still find the one
    // leaving.
    levelPeers[peer] = true;
    auto keep = shared_from_this();
    events::RtcEvent joined(events::RtcEvent::PEER_JOINED_LEVEL, peer);
    dispatchEvent(joined);
    util::NetworkDebugDraw::get_instance()->peerJoined(peer);
    return true;
}

bool MultiplayerController::removeLevelPeer(const std::string& peer)
{
    if (!levelPeers.count(peer)) return false;
    auto keep = shared_from_this();
    events::RtcEvent left(events::RtcEvent::PEER_LEFT_LEVEL, peer);
    dispatchEvent(left);
    levelPeers.erase(peer);
    util::NetworkDebugDraw::get_instance()->peerLeft(peer);
    return true;
}

// Sends no PEER_LEFT_LEVEL, unlike removeLevelPeer, and leaves the peers' pawns to the caller.
void MultiplayerController::clearLevelPeers()
{
    levelPeers.clear();
}

std::vector<std::string> MultiplayerController::levelPeerIds() const
{
    std::vector<std::string> ids;
    for (const auto& [peer, present] : levelPeers) ids.push_back(peer);
    return ids;
}

void MultiplayerController::resetLevelData()
{
    clearPawnTemplates();
    clearLevelPeers();
    // The level's pawns go with it: a peer that comes back gets its pawns again, and later arrivals are sent
    // no spawn of a pawn that no longer exists.
    pawnMap.clear();
    runtimePawns.clear();
    // Until another ping is accepted, believedHost falls back to the lowest id in the level.
    pingedBy.reset();
    // Goes together with dynamicSpawnList below: the envelopes serve only to find entries in that
    // list.
    _spawnEnvelopes.clear();
    if (peerController) peerController->dynamicSpawnList.clear();
    if (peerController && peerController->hostController->get_isHost()) {
        QLOG("Leaving level, so give up host duty");
        peerController->hostController->makePeer();
    }
}

void MultiplayerController::addPawnTemplate(const PawnTemplate& pawn)
{
    QLOG("*** ADD PAWN TEMPLATE ***");
    QLOG("eclass:", pawn.entityClass ? pawn.entityClass->get_name() : std::string("null"));
    QLOG(pawn.id);
    QLOG("name:", pawn.name);
    pawnTemplates.push_back(pawn);
}

void MultiplayerController::clearPawnTemplates()
{
    QLOG("*** CLEAR PAWN TEMPLATES ***");
    pawnTemplates.clear();
}

// Can be called again for the same peer, as spawnPawn refuses an id that is already mapped. Before
// the level is loaded the peer is queued for onLevelLoaded.
void MultiplayerController::spawnPawns(const std::string& peer)
{
    if (!levelDataLoaded) {
        QLOG("spawning pawns - queuing");
        pawnSpawnQueue.push_back(peer);
        return;
    }
    QLOG("spawning pawns - ready");
    // Iterates over a copy, since each spawn dispatches an event whose listeners could add or
    // clear templates.
    auto templates = pawnTemplates;
    for (const auto& pawn : templates) spawnPawn(peer, pawn.entityClass, pawn.id, pawn.x, pawn.y);
}

void MultiplayerController::onLevelLoaded()
{
    // Has to be set before the loop: otherwise spawnPawns would put each peer back in the queue
    // and the loop would not end.
    levelDataLoaded = true;
    while (!pawnSpawnQueue.empty()) {
        QLOG("queued spawn triggering.");
        std::string peer = pawnSpawnQueue.front();
        pawnSpawnQueue.pop_front();
        spawnPawns(peer);
    }
}

MultiplayerController::EntityPtr
MultiplayerController::spawnPawn(const std::string& peer, const std::shared_ptr<core::IEntityClass>& entityClass,
                                 int id, int x, int y)
{
    auto map = pawnMap.find(peer);
    if (map != pawnMap.end() && map->second.count(id)) {
        QLOG("ERROR: attempt to respawn existing entity:", id, " for ", peer);
        return nullptr;
    }
    auto cls = std::dynamic_pointer_cast<core::EntityClass>(entityClass);
    auto* level = mpCurrentLevel();
    if (!cls || !level) {
        QLOG("ERROR: cannot spawn a pawn for ", peer, " without its class or a current level");
        return nullptr;
    }
    // Peers number their pawns independently, so two of them may both send id 7. A fresh local id
    // for each keeps the entities apart.
    int localId = util::UUID::nextTransientId();
    auto entity = cls->createEntity(x, y, true);
    if (!entity) return nullptr;
    auto& registry = util::NetworkRegistry::get_instance();
    // Whatever registered under the id the entity was made with, it is known here by its local id only.
    registry.forgetEntity(entity);
    entity->set_id(localId);
    QLOG("spawn pawn:", localId, " entity:", entity->toString(), " at:", x, ",", y);
    level->insert(entity);
    {
        events::SpawnEvent spawned(entity);
        // Listeners get the entity with its local id and already in the level, but before it is
        // mapped, given its owner or registered.
        cls->dispatchEvent(spawned);
    }
    mapPawnToEntity(peer, id, localId);
    entity->peerController = peer;
    entity->isMine = false;
    // Registered after set_id, so the registry lists it under the local id that pawnMap points to
    // and that applyState and despawnPawns look up.
    registry.registerEntity(entity);
    if (util::NetworkDebugDraw::get_instance()->get_enabled()) util::NetworkDebugDraw::get_instance()->addPawn(*entity);
    return entity;
}

void MultiplayerController::mapPawnToEntity(const std::string& peer, int remoteId, int localId)
{
    auto map = pawnMap.find(peer);
    if (map == pawnMap.end()) {
        QLOG("MAP PAWN ", remoteId, " -> ", localId, " for peer: ", peer);
        map = pawnMap.emplace(peer, std::map<int, int>()).first;
    }
    map->second[remoteId] = localId;
}

void MultiplayerController::despawnPawns(const std::string& peer)
{
    auto map = pawnMap.find(peer);
    if (map == pawnMap.end()) {
        QLOG("Peer had no pawns");
        return;
    }
    // A copy, because the events sent below may lead back to code that changes pawnMap.
    auto entries = map->second;
    auto& registry = util::NetworkRegistry::get_instance();
    auto* level = mpCurrentLevel();
    for (const auto& [remoteId, localId] : entries) {
        // This shared pointer keeps the entity alive after the level lets go of it, for the event
        // and the cleanup that follow.
        auto entity = registry.entityById(localId);
        if (!entity) {
            QLOG("missing pawn for id:", remoteId);
            continue;
        }
        QLOG("remove pawn for peer:", entity->toString());
        if (level) level->removeEntity(entity);
        if (auto cls = dynamic_cast<core::EntityClass*>(entity->get_entityClass())) {
            // Keeps the class alive while its listeners run, in case one of them drops the last
            // other reference.
            auto keepClass = cls->shared_from_this();
            events::DespawnEvent despawn(entity);
            cls->dispatchEvent(despawn);
        }
        cleanupNetworking(entity);
    }
    // The peer's entries go with its pawns, so that it gets them again when it comes back.
    pawnMap.erase(peer);
    // Also empties the count that handleRemoteSpawn checks, so a returning peer starts again from
    // none.
    runtimePawns.erase(peer);
}

void MultiplayerController::cleanupNetworking(const EntityPtr& entity)
{
    if (!entity) return;
    QLOG("clean networking for entity");
    auto& registry = util::NetworkRegistry::get_instance();
    registry.clearSharing(entity);
    registry.unregisterEntity(entity);
    auto envelope = _spawnEnvelopes.find(entity->get_id());
    // Spawn envelopes exist for pawns made here by dynamicPawnSpawn, so a pawn standing in for a
    // peer's has none to withdraw.
    if (envelope != _spawnEnvelopes.end() && entity->isMine) {
        if (peerController) {
            auto& list = peerController->dynamicSpawnList;
            // The entry is found by comparing whole byte strings, so the list and _spawnEnvelopes
            // have to hold identical bytes. Once it is gone, later arrivals are not told of the
            // pawn.
            auto at = std::find(list.begin(), list.end(), envelope->second);
            if (at != list.end()) list.erase(at);
        }
        _spawnEnvelopes.erase(envelope);
    }
    if (policyOf(*entity) == util::ReplicationPolicy::Pawn) {
        QLOG("clean networking for pawn");
        ui::KeyHandler::clearKeyStatesForPawn(*entity);
        if (util::NetworkDebugDraw::get_instance()->get_enabled())
            util::NetworkDebugDraw::get_instance()->removePawn(*entity);
    }
}

void MultiplayerController::dynamicPawnSpawn(const EntityPtr& entity, int x, int y)
{
    if (!entity) return;
    // Listed by its id as well as among the pawns, like the entities a reset lists: a spawned one is not reset
    // when it is made.
    auto& registry = util::NetworkRegistry::get_instance();
    registry.registerEntity(entity);
    registry.setPawn(entity);
    auto* cls = entity->get_entityClass();
    auto msg = PeerMsg::create(PeerMsg::SPAWN, levelIdForSend(), *_ids);
    msg.data = platform::serial::Serializer(*_ids).serialize(
        PeerMsgSpawn::create(cls ? cls->get_id() : 0, entity->get_id(), x, y, *_ids));
    broadcast(msg, PeerMsg::deliveryFlag(PeerMsg::SPAWN));
    QLOG("add local pawn to dynamic spawn list");
    if (peerController) {
        // The finished envelope is serialized as a whole and kept for peers that arrive later.
        // This happens even when broadcast dropped the message, as long as there is a peer
        // controller.
        auto bytes = platform::serial::Serializer(*_ids).serialize(msg);
        peerController->dynamicSpawnList.push_back(bytes);
        _spawnEnvelopes[entity->get_id()] = bytes;
    }
}

void MultiplayerController::handleRemoteSpawn(const PeerMsgSpawn& spawn, const std::string& peer)
{
    QLOG("dynamic pawn spawned by remote peer");
    auto* world = dynamic_cast<game::World*>(game::IWorld::get_current());
    // Class id 0 stands for no class and is not looked up. It ends in the same refusal as an
    // unknown id.
    auto cls = world && spawn.classId != 0 ? world->library.byId(spawn.classId) : nullptr;
    if (!cls) {
        QLOG("ERROR - remote peer spawned unknown entity class:", spawn.classId);
        return;
    }
    if (cls->get_replicationPolicy() != util::ReplicationPolicy::Pawn) {
        QLOG("ERROR - remote peer spawned class ", spawn.classId, ", which is not a player class; refused");
        return;
    }
    auto& spawned = runtimePawns[peer];
    // Counts run-time pawns only, not those from templates. With 255 recorded one more is
    // accepted; with 256 the next is refused.
    if (spawned.size() >= MAX_PEER_RUNTIME_PAWNS) {
        QLOG("ERROR - remote peer ", peer, " already has ", static_cast<int>(spawned.size()),
             " run-time pawns here; spawn refused");
        return;
    }
    // The id is recorded only when a pawn was really made, so a refused duplicate does not use up
    // the sender's allowance.
    if (spawnPawn(peer, cls, spawn.entityId, spawn.x, spawn.y)) spawned.insert(spawn.entityId);
}

void MultiplayerController::dumpPawnMap() const
{
    QLOG("------- Pawn Map -------");
    for (const auto& [peer, map] : pawnMap) {
        QLOG("Peer:", peer);
        for (const auto& [remoteId, localId] : map) QLOG("    ", remoteId, " -> ", localId);
    }
}

// Without this, a peer that had reached frame 5000 and restarted would have its states dropped
// until its count caught up. Its pawns and level membership are not touched here.
void MultiplayerController::forgetPeerLink(const std::string& peer)
{
    lastPeerFrame.erase(peer);
    lastPeerTime.erase(peer);
    lastPeerMouse.erase(peer);
    util::NetworkRegistry::get_instance().forgetPeer(peer);
}

} // namespace server

#pragma once
// The one object through which a running game plays with other players: its connection machine, the peer
// controller that carries messages, the level's peers and their pawns, and the replication of entity states,
// keys, pointers, clicks and run-time pawns. Held in World.multiplayer; nothing in the product makes one.
//
// What a peer may change here is limited to what it owns: a state entry moves the sender's own pawn (found
// through the sender's pawn map) or, from the host as this player believes it, a Shared entity; a SPAWN makes
// a pawn only of a Pawn class, for an id not yet mapped, and at most MAX_PEER_RUNTIME_PAWNS per sender.

#include "model/FSM.h"
#include "platform/events/EventDispatcher.h"
#include "platform/serial/ObjectIds.h"
#include "server/IMultiplayerController.h"
#include "server/PawnTemplate.h"
#include "server/PeerIdOrder.h"
#include "server/PeerMsgState.h"
#include "util/Ring.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server {

class PeerController;
class RESTClient;
struct PeerMsgEvent;
struct PeerMsgMouse;
struct PeerMsgSpawn;
struct PeerMsgVector;
struct ReceivedPeerMsg;

class MultiplayerController : public platform::events::EventDispatcher, public IMultiplayerController {
public:
    using EntityPtr = std::shared_ptr<core::IEntity>;
    using StateRing = util::Ring<std::shared_ptr<PeerMsgState>>;

    static constexpr const char* TEAM_COLLAB = "TeamCollab";
    static constexpr int MAX_STATE_FRAME_SKIP = 4;
    static constexpr int NEEDS_UPDATE_AFTER = 30;
    static constexpr int JITTER_SLOTS = 3;
    // Pawns one peer may spawn here at run time.
    static constexpr size_t MAX_PEER_RUNTIME_PAWNS = 256;

    static std::shared_ptr<MultiplayerController>
    create(platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());
    ~MultiplayerController() override;

    // ---- IMultiplayerController ----
    void think() override;
    void sendEvent(int event, int value) override;
    void disconnect() override;
    void broadcast(const PeerMsg& msg, bool flag) override;
    void send(const PeerMsg& msg, bool flag, const std::string& peer) override;
    void joinLevel(int levelId) override;
    void leaveLevel(int levelId) override;
    void resetLevelData() override;
    void cleanupNetworking(const EntityPtr& entity) override;
    void addPawnTemplate(const PawnTemplate& pawn) override;
    void onLevelLoaded() override;
    void dynamicPawnSpawn(const EntityPtr& entity, int x, int y) override;
    std::vector<std::string> levelPeerIds() const override;
    platform::serial::ObjectIds& objectIds() override { return *_ids; }

    void connect();
    void cleanup();
    // Acts on a message the peer controller accepted, with the payload it read.
    void recieve(const ReceivedPeerMsg& msg, const std::string& peer);
    void sendMousePos(int x, int y);
    void handleStateUpdate(const PeerMsgState& state, const std::string& peer);
    void applyState(const std::string& peer, const PeerMsgState& state);
    void handleRemoteEvent(const PeerMsgEvent& event, const std::string& peer);
    void handleRemoteMouseMove(const PeerMsgVector& move, const std::string& peer);
    void handleRemoteMouseClick(const PeerMsgMouse& click, const std::string& peer);
    void handleRemoteSpawn(const PeerMsgSpawn& spawn, const std::string& peer);
    void onInLevel(const std::string& peer);
    void playerJoinedLevel(const std::string& peer);
    bool addLevelPeer(const std::string& peer);
    bool removeLevelPeer(const std::string& peer);
    void clearLevelPeers();
    void clearPawnTemplates();
    void spawnPawns(const std::string& peer);
    // The local pawn made, or null when refused.
    EntityPtr spawnPawn(const std::string& peer, const std::shared_ptr<core::IEntityClass>& entityClass, int id, int x,
                        int y);
    void despawnPawns(const std::string& peer);
    void mapPawnToEntity(const std::string& peer, int remoteId, int localId);
    void dumpPawnMap() const;
    // A peer's link closed: its frame, time, pointer and click entries go (a restarted peer counts from 0).
    void forgetPeerLink(const std::string& peer);
    // The peer whose Shared entity states are accepted: the sender of the last accepted ping, before one the
    // lowest id in the level; none when that is this player.
    std::optional<std::string> believedHost() const;
    bool isConnected() const;

    std::shared_ptr<PeerController> peerController;
    std::unique_ptr<model::FSM> fsm;
    double deltaStart = 0;
    double deltaEnd = 0;
    // Keyed by peer id, in std::string's order.
    std::map<std::string, int, PeerIdOrder> lastPeerFrame;
    std::map<std::string, int, PeerIdOrder> lastPeerTime;
    std::map<std::string, int, PeerIdOrder> lastPeerMouse;
    double stateAccumulator = 0;
    std::map<std::string, StateRing, PeerIdOrder> jitterBuffers;
    std::vector<PawnTemplate> pawnTemplates;
    std::map<std::string, std::map<int, int>, PeerIdOrder> pawnMap;
    std::map<std::string, bool, PeerIdOrder> levelPeers;
    bool inLevel = false;
    bool levelDataLoaded = false;
    std::deque<std::string> pawnSpawnQueue;
    // The sender of the last accepted HOST_PING.
    std::optional<std::string> pingedBy;
    // Per peer, the remote ids of the pawns it spawned at run time.
    std::map<std::string, std::set<int>, PeerIdOrder> runtimePawns;
    // The connection-information request of the last connect.
    std::shared_ptr<RESTClient> infoRequest;

private:
    explicit MultiplayerController(platform::serial::ObjectIds& ids);
    void init();
    // The current level's id, for a new envelope.
    int levelIdForSend() const;
    void resetJitter(const std::string& peer);

    platform::serial::ObjectIds* _ids;
    std::vector<std::string> _tickPeers;
    // The SPAWN envelope of each local run-time pawn by its id, to take it out of dynamicSpawnList.
    std::map<int, platform::serial::Bytes> _spawnEnvelopes;
};

} // namespace server

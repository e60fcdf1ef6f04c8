#pragma once
// What the multiplayer layer replicates: the shared-value nodes, numbered alike on every player by the sorted
// list of their ids; the networked entities by id, split into the entities the host sends (shared) and the
// players' pawns; the pointers and clicks of the remote players and the local pointer waiting to be sent.
//
// One registry per client, reached through get_instance(). It exists in every game: nodes and entities
// register while a game loads; sending needs the world's multiplayer controller and a current level, and
// without them a value is only recorded.

#include "math/Vector2D.h"
#include "platform/serial/ObjectIds.h"
#include "util/NetMouseInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IEntity;
}
namespace server {
struct PeerMsgSharedVal;
}

namespace util {

class ISharedNode;

class NetworkRegistry {
public:
    using EntityPtr = std::shared_ptr<core::IEntity>;

    struct NodeRecord {
        std::weak_ptr<ISharedNode> node;
        // The last value recorded for the node and the entity it belongs to (-1: none yet).
        int value = 0;
        int eid = -1;
        // Position of the node's id in `uuids`.
        int index = 0;
    };

    struct ClickRecord {
        int event = 0;
        bool global = false;
        int entityId = 0;
    };

    // The registry of the current client, made on first use.
    static NetworkRegistry& get_instance();
    // Puts `next` in place of the current client's registry and returns the one it replaces (a fresh registry
    // when `next` is null). The per-client context of several clients in one process keeps one each.
    static std::unique_ptr<NetworkRegistry> swapInstance(std::unique_ptr<NetworkRegistry> next);

    // ---- shared-value nodes ----
    // Lists the id (once, however often it registers) and stores a fresh record for it; then sortIds.
    void registerNode(const std::string& uuid, const std::shared_ptr<ISharedNode>& node);
    // Drops the record and the listed id of a node that is cleaned up, so indices depend on live nodes only.
    void unregisterNode(const std::string& uuid);
    void sortIds();
    // The node's index, or -1 (logged) for an id without a record.
    int idForNode(const std::string& uuid) const;
    // Records a node's value and sends it to every peer (no peer) or to one peer.
    void updateNodeState(int eid, const std::string& uuid, int value, const std::optional<std::string>& peer);
    // Sends every recorded node value.
    void syncAllNodes(const std::optional<std::string>& peer);
    void handleSharedValueUpdate(const server::PeerMsgSharedVal& payload);

    // ---- entities ----
    void registerEntity(const EntityPtr& entity);
    // Removes the entity's id, but only while the id still names this very entity.
    void unregisterEntity(const EntityPtr& entity);
    bool isRegistered(int id) const;
    void setShared(const EntityPtr& entity);
    void setPawn(const EntityPtr& entity);
    void clearSharing(const EntityPtr& entity);
    // clearSharing and unregisterEntity: a released entity leaves every table, whatever released it.
    void forgetEntity(const EntityPtr& entity);
    // The registered entity of an id, or null.
    EntityPtr entityById(int id) const;
    // The same without a reference taken, for a caller that acts on the entity at once and releases nothing.
    core::IEntity* findEntity(int id) const;

    // ---- pointers and clicks ----
    void setNetMouseOut(int x, int y);
    void setNetMouseIn(const std::string& peer, int x, int y);
    bool isPeerNetMouseInDirty(const std::string& peer) const;
    bool isNetMouseInDirty() const;
    // Eases the peer's pointer one step towards its target and returns it; null without an entry.
    NetMouseInfo* getNetMouseIn(const std::string& peer);
    void setNetClickIn(const std::string& peer, int event, bool global, int entityId);
    // Takes the peer's unconsumed click out (and counts netClickEvents down); nullopt when there is none.
    std::optional<ClickRecord> takeNetClick(const std::string& peer);
    // Drops the pointer and click of a peer whose link closed.
    void forgetPeer(const std::string& peer);

    void dumpEntities() const;
    void dumpTables() const;

    bool replicateMouseMove = false;
    // The local pointer in game coordinates, whole numbers, waiting to be sent.
    math::Vector2D netMouseOut;
    bool netMouseOutDirty = false;
    std::map<std::string, NetMouseInfo> netMouseIn;
    std::map<std::string, ClickRecord> netMouseClicks;
    // Received clicks not yet consumed by a mouse-click trigger (the mouse-click node's netClickEvents).
    int netClickEvents = 0;
    std::map<std::string, NodeRecord> nodes;
    std::vector<std::string> uuids;
    std::map<int, EntityPtr> entities;
    std::vector<EntityPtr> sharedEntities;
    std::vector<EntityPtr> pawnEntities;

    // The object counter the registry's shared-value messages take their ids from.
    platform::serial::ObjectIds* objectIds = &platform::serial::ObjectIds::shared();

private:
    static std::unique_ptr<NetworkRegistry>& slot();
};

} // namespace util

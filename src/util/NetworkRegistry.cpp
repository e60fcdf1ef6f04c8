/*
 * Holds the client's replication state and turns shared-value changes into peer messages and back.
 * A changed value is recorded on its node's record, then sent with the node's index in the sorted
 * id list; the receiver turns that index back into an id through its own list, so both sides need
 * the same ids registered. Entities are kept by id, with separate lists for shared ones and pawns.
 * Remote pointers and clicks are stored by peer until they are read or taken.
 */
#include "util/NetworkRegistry.h"

#include "app/Builder.h"
#include "core/IEntity.h"
#include "core/IEntityLevel.h"
#include "game/ILevel.h"
#include "game/IWorld.h"
#include "platform/runtime/Log.h"
#include "platform/serial/Serializer.h"
#include "server/IMultiplayerController.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgSharedVal.h"
#include "util/ISharedNode.h"

#include <algorithm>

namespace util {

namespace {

std::string registryEntityText(const NetworkRegistry::EntityPtr& entity)
{
    return entity ? entity->toString() : std::string("null");
}

// The current level's id, or nullopt while no level is current (nothing is then sent).
std::optional<int> registryLevelId()
{
    auto* world = game::IWorld::get_current();
    // A missing level and a level that is not an IEntityLevel both count as no current level.
    auto* level = world ? dynamic_cast<core::IEntityLevel*>(world->get_level()) : nullptr;
    if (!level) return std::nullopt;
    return level->get_id();
}

void registryRemoveFirst(std::vector<NetworkRegistry::EntityPtr>& list, const NetworkRegistry::EntityPtr& entity)
{
    // Removing one match is enough for lists filled through setShared and setPawn, which clear the
    // entity out before adding it.
    auto it = std::find(list.begin(), list.end(), entity);
    if (it != list.end()) list.erase(it);
}

} // namespace

std::unique_ptr<NetworkRegistry>& NetworkRegistry::slot()
{
    static std::unique_ptr<NetworkRegistry> registry;
    return registry;
}

NetworkRegistry& NetworkRegistry::get_instance()
{
    auto& registry = slot();
    if (!registry) registry = std::make_unique<NetworkRegistry>();
    // The reference is good only while this registry stays installed; after swapInstance the
    // caller of that function owns it.
    return *registry;
}

std::unique_ptr<NetworkRegistry> NetworkRegistry::swapInstance(std::unique_ptr<NetworkRegistry> next)
{
    if (!next) next = std::make_unique<NetworkRegistry>();
    std::swap(slot(), next);
    // Null when no registry had been made before the swap.
    return next;
}

void NetworkRegistry::registerNode(const std::string& uuid, const std::shared_ptr<ISharedNode>& node)
{
    if (std::find(uuids.begin(), uuids.end(), uuid) == uuids.end()) uuids.push_back(uuid);
    // A node that registers again starts with value 0 and eid -1, so syncAllNodes skips it until a
    // value is recorded.
    NodeRecord record;
    record.node = node;
    // Provisional, as sortIds assigns the final position. Adding "b" to "a" and "c" gives it 2
    // here, then sorting makes "b" 1 and "c" 2.
    record.index = static_cast<int>(uuids.size()) - 1;
    nodes[uuid] = record;
    sortIds();
}

void NetworkRegistry::unregisterNode(const std::string& uuid)
{
    nodes.erase(uuid);
    auto it = std::find(uuids.begin(), uuids.end(), uuid);
    if (it == uuids.end()) return;
    uuids.erase(it);
    // Later ids move down by one, so an index must not be kept across a registration or removal.
    sortIds();
}

void NetworkRegistry::sortIds()
{
    // Byte-wise order (std::string compares its characters as unsigned), a prefix first.
    std::sort(uuids.begin(), uuids.end());
    for (size_t i = 0; i < uuids.size(); ++i) {
        // find is used so that an id without a record does not gain an empty one.
        auto it = nodes.find(uuids[i]);
        if (it != nodes.end()) it->second.index = static_cast<int>(i);
    }
}

int NetworkRegistry::idForNode(const std::string& uuid) const
{
    auto it = nodes.find(uuid);
    if (it == nodes.end()) {
        QLOG("ERROR: no node found for uuid:", uuid);
        return -1;
    }
    return it->second.index;
}

void NetworkRegistry::updateNodeState(int eid, const std::string& uuid, int value,
                                      const std::optional<std::string>& peer)
{
    auto it = nodes.find(uuid);
    if (it == nodes.end()) {
        QLOG("ERROR: update for a node that was never registered, not sent - uuid:", uuid);
        return;
    }
    // Recorded before the checks that can stop the sending, so a value set without a level or a
    // multiplayer controller can still go out later through syncAllNodes.
    it->second.value = value;
    it->second.eid = eid;
    auto levelId = registryLevelId();
    if (!levelId) {
        QLOG("No current level, shared value not sent - uuid:", uuid);
        return;
    }
    auto msg = server::PeerMsg::create(server::PeerMsg::SHARED_VAL, *levelId, *objectIds);
    // The index travels in place of the id, so the receiver must have the same sorted list when
    // the message arrives.
    auto payload = server::PeerMsgSharedVal::create(eid, it->second.index, value, *objectIds);
    msg.data = platform::serial::Serializer(*objectIds).serialize(payload);
    QLOG("Send update - eid:", eid, " uuid:", uuid, " val:", value, " peer:", peer ? *peer : std::string("null"));
    auto* world = game::IWorld::get_current();
    auto multiplayer = world ? world->multiplayer : nullptr;
    if (!multiplayer) return;
    if (peer)
        multiplayer->send(msg, true, *peer);
    else
        multiplayer->broadcast(msg, false);
}

void NetworkRegistry::syncAllNodes(const std::optional<std::string>& peer)
{
    QLOG("HOST: sync all node values...");
    // Copied: a send may not change the table, but the node it reaches could register another.
    auto records = nodes;
    for (const auto& [uuid, record] : records) {
        // Entity ids below 1 are not sent; -1 is what a record holds until a value is recorded for
        // it.
        if (record.eid < 1) {
            QLOG("cannot sync node ", uuid, " - no eid available");
            continue;
        }
        updateNodeState(record.eid, uuid, record.value, peer);
    }
}

void NetworkRegistry::handleSharedValueUpdate(const server::PeerMsgSharedVal& payload)
{
    std::optional<std::string> uuid;
    // The index comes from a peer, so it is checked against the list. The negative test must come
    // before the cast, which would turn -1 into a huge unsigned number.
    if (payload.index >= 0 && static_cast<size_t>(payload.index) < uuids.size())
        uuid = uuids[static_cast<size_t>(payload.index)];
    // An index out of range and an id without a record both end as nodes.end(), which the node
    // lookup below treats as not found.
    auto record = uuid ? nodes.find(*uuid) : nodes.end();
    auto entity = entityById(payload.entity);
    if (!entity) {
        QLOG("ERROR - entity not found in shared value update for id:", payload.entity);
        return;
    }
    // The registry does not keep nodes alive, so a node that is gone is reported like an unknown
    // one.
    auto node = record != nodes.end() ? record->second.node.lock() : nullptr;
    if (!node) {
        QLOG("ERROR - nodeInfo not found for uuid:", uuid ? *uuid : std::string("null"));
        return;
    }
    // Written straight to the record, not through updateNodeState, which would send the value out
    // again. It is stored before the node runs because evaluate could change the table and make
    // `record` invalid.
    record->second.value = payload.value;
    record->second.eid = payload.entity;
    QLOG("SharedValue update:", payload.value, " for ", *uuid);
    if (app::Builder::mode == app::Builder::PLAY_MODE)
        node->evaluate(entity, payload.value, -1);
    else
        node->set_startVal(payload.value);
}

void NetworkRegistry::registerEntity(const EntityPtr& entity)
{
    if (!entity) return;
    // A later entity with the same id takes the place of the earlier one. The map owns a
    // reference, so an entity stays alive until it is unregistered or replaced.
    entities[entity->get_id()] = entity;
}

void NetworkRegistry::unregisterEntity(const EntityPtr& entity)
{
    if (!entity) return;
    auto it = entities.find(entity->get_id());
    // If entity A with id 7 was replaced by B, a late release of A must not remove B.
    if (it != entities.end() && it->second == entity) entities.erase(it);
}

bool NetworkRegistry::isRegistered(int id) const
{
    return entities.count(id) != 0;
}

void NetworkRegistry::setShared(const EntityPtr& entity)
{
    if (!entity) return;
    // Keeps the entity in one of the two lists at most, and only once; setting it again moves it
    // to the end.
    clearSharing(entity);
    sharedEntities.push_back(entity);
}

void NetworkRegistry::setPawn(const EntityPtr& entity)
{
    if (!entity) return;
    clearSharing(entity);
    pawnEntities.push_back(entity);
}

void NetworkRegistry::clearSharing(const EntityPtr& entity)
{
    registryRemoveFirst(sharedEntities, entity);
    registryRemoveFirst(pawnEntities, entity);
}

void NetworkRegistry::forgetEntity(const EntityPtr& entity)
{
    // Both lists and the id table hold owning references, so the entity must leave all of them
    // before it can be freed. Null is harmless here: it matches nothing in the lists and
    // unregisterEntity returns at once.
    clearSharing(entity);
    unregisterEntity(entity);
}

NetworkRegistry::EntityPtr NetworkRegistry::entityById(int id) const
{
    auto it = entities.find(id);
    return it == entities.end() ? nullptr : it->second;
}

core::IEntity* NetworkRegistry::findEntity(int id) const
{
    auto it = entities.find(id);
    return it == entities.end() ? nullptr : it->second.get();
}

void NetworkRegistry::setNetMouseOut(int x, int y)
{
    netMouseOut.x = x;
    netMouseOut.y = y;
    netMouseOutDirty = true;
}

void NetworkRegistry::setNetMouseIn(const std::string& peer, int x, int y)
{
    auto it = netMouseIn.find(peer);
    if (it == netMouseIn.end()) {
        // The first position is taken as it is, with no easing from elsewhere. The entry starts
        // dirty, and one read settles it.
        netMouseIn.emplace(peer, NetMouseInfo(x, y));
        return;
    }
    // Only the target moves; the handed-out position stays where easing had brought it, so the
    // pointer glides on from there.
    it->second.targetX = x;
    it->second.targetY = y;
    it->second.dirty = true;
}

bool NetworkRegistry::isPeerNetMouseInDirty(const std::string& peer) const
{
    auto it = netMouseIn.find(peer);
    return it != netMouseIn.end() && it->second.dirty;
}

bool NetworkRegistry::isNetMouseInDirty() const
{
    return std::any_of(netMouseIn.begin(), netMouseIn.end(), [](const auto& entry) { return entry.second.dirty; });
}

NetMouseInfo* NetworkRegistry::getNetMouseIn(const std::string& peer)
{
    auto it = netMouseIn.find(peer);
    if (it == netMouseIn.end()) return nullptr;
    auto& info = it->second;
    // Reading changes the position, so the speed of the easing depends on how often this is
    // called. From 0 towards 8 the reads give 4, 6, 7 and 7.5.
    info.x += (info.targetX - info.x) * 0.5;
    info.y += (info.targetY - info.y) * 0.5;
    double dx = info.targetX - info.x;
    double dy = info.targetY - info.y;
    // Settled means less than one pixel away on both axes. In the example above the distance at 7
    // is exactly 1 and stays dirty; 7.5 clears the flag. The position is not snapped to the
    // target, and further reads still close the gap.
    if (dx > -1 && dx < 1 && dy > -1 && dy < 1) info.dirty = false;
    return &info;
}

void NetworkRegistry::setNetClickIn(const std::string& peer, int event, bool global, int entityId)
{
    QLOG("process incoming mouse click from ", peer, " - event:", event, " global:", global, " eid:", entityId);
    netMouseClicks[peer] = ClickRecord{event, global, entityId};
    ++netClickEvents;
}

std::optional<NetworkRegistry::ClickRecord> NetworkRegistry::takeNetClick(const std::string& peer)
{
    auto it = netMouseClicks.find(peer);
    if (it == netMouseClicks.end()) return std::nullopt;
    // Copied before the erase, which invalidates the iterator.
    auto click = it->second;
    netMouseClicks.erase(it);
    --netClickEvents;
    return click;
}

void NetworkRegistry::forgetPeer(const std::string& peer)
{
    // If the peer returns, its next position makes a new entry and is taken without easing from
    // the old place.
    netMouseIn.erase(peer);
    netMouseClicks.erase(peer);
}

void NetworkRegistry::dumpEntities() const
{
    QLOG("***** NetworkRegistry entities *****");
    for (const auto& [id, entity] : entities) QLOG("[", id, "] -> ", registryEntityText(entity));
}

void NetworkRegistry::dumpTables() const
{
    // The position in the first table and the index in the second should agree for an id, as
    // sortIds derives one from the other.
    QLOG("*** UUID TABLE ***");
    for (size_t i = 0; i < uuids.size(); ++i) QLOG("UUID:", uuids[i], " index:", static_cast<int>(i));
    QLOG("*** NODE TABLE ***");
    for (const auto& [uuid, record] : nodes) QLOG("key:", uuid, " index:", record.index);
}

} // namespace util

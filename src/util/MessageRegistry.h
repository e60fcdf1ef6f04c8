#pragma once
// One per level: which entities can receive message M, addressed by entity id or by entity class (its own
// class or any ancestor). Built from the Mailbox nodes of each entity's class and the class's ancestors.
// Entities are held without being owned; an entity that is gone is never handed out, and unregistering takes
// back exactly what registering stored, whatever the class's mailboxes are by then.

#include "util/IMessageEntity.h"
#include "util/OrderedMap.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace util {

class MessageRegistry {
public:
    using EntityPtr = std::shared_ptr<IMessageEntity>;
    using EntityRef = std::weak_ptr<IMessageEntity>;
    using ClassLists = OrderedMap<int, std::vector<EntityRef>>;

    void registerAllMailboxes(const EntityPtr& entity);
    void unregisterAllMailboxes(const EntityPtr& entity);

    // Appends, nearest ancestor first, each ancestor's mailbox names to `messages` and then its id to `ancestors`.
    void collectAncestors(const IMessageEntity& entity, std::vector<std::string>& messages,
                          std::vector<int>& ancestors) const;

    void registerEntity(const EntityPtr& entity, const std::string& msg);
    void registerClass(const EntityPtr& entity, int classId, const std::string& msg);
    void unregisterEntity(const IMessageEntity& entity, const std::string& msg);
    void unregisterClass(const IMessageEntity& entity, int classId, const std::string& msg);
    void removeFromClassRegistry(ClassLists& map, int classId, const IMessageEntity& entity);

    // The entity registered under the message name and id; null when either is missing or the entity is gone.
    EntityPtr entityByIdForMsg(int id, const std::string& msg) const;
    // The live entities registered under the message name and class id, in order of registration; none when
    // either key is missing (an emptied list stays, so an empty list can come back).
    std::optional<std::vector<EntityPtr>> entitiesByClassIdForMsg(int classId, const std::string& msg) const;

    void cleanup();
    void dump() const;

    OrderedMap<std::string, OrderedMap<int, EntityRef>> messageEntities;
    OrderedMap<std::string, ClassLists> messageClasses;

private:
    // What registerAllMailboxes stored for one entity, so that unregistering removes exactly that.
    struct Registration {
        EntityRef entity;
        std::vector<std::string> byId; // message names registered under the entity's id
        std::vector<std::pair<int, std::string>> byClass; // (class id, message name) lists joined
    };
    Registration& registrationOf(const EntityPtr& entity);

    std::unordered_map<const IMessageEntity*, Registration> _registrations;
};

} // namespace util

/*
 * Keeps two lookup tables for message delivery, one from message name and entity id to an entity,
 * the other from message name and class id to a list of entities. Registering an entity reads its
 * class's mailboxes and walks the parent classes, writing both tables and a private record of what
 * was stored. Unregistering replays that record instead of reading the class again. The tables
 * hold weak references, so lookups lock each one and leave out entities that have expired.
 */
#include "util/MessageRegistry.h"

#include "platform/runtime/Log.h"

#include <algorithm>

namespace util {

MessageRegistry::Registration& MessageRegistry::registrationOf(const EntityPtr& entity)
{
    // A record just created here holds an empty reference, which differs from the entity too, so
    // the same test below fills it in. The returned reference survives later insertions, because
    // unordered_map does not move its elements.
    auto& reg = _registrations[entity.get()];
    // An address reused by a new entity after the old one went without unregistering starts afresh.
    if (reg.entity.lock() != entity) reg = Registration{entity, {}, {}};
    return reg;
}

void MessageRegistry::registerAllMailboxes(const EntityPtr& entity)
{
    // The flag makes a second call do nothing, so the entity's names are not recorded twice.
    if (!entity || entity->messagesRegistered) return;
    std::vector<std::string> messages;
    std::vector<int> ancestors;
    const IMessageClass* cls = entity->get_entityClass();
    if (cls) {
        for (const IMailbox* box : cls->get_mailboxes()) {
            if (!box) continue;
            std::string msg = box->get_msg();
            registerEntity(entity, msg);
            registerClass(entity, cls->get_id(), msg);
            messages.push_back(msg);
        }
    }
    // The walk appends to the names gathered above, so the loop below gives an ancestor the names
    // of the whole chain. With class 5 holding "hit", parent 3 "heal" and grandparent 1 none, the
    // lists joined are (5, hit), (3, hit), (3, heal), (1, hit) and (1, heal).
    collectAncestors(*entity, messages, ancestors);
    for (int ancestor : ancestors) {
        for (const auto& msg : messages) registerClass(entity, ancestor, msg);
    }
    entity->messagesRegistered = true;
}

void MessageRegistry::unregisterAllMailboxes(const EntityPtr& entity)
{
    if (!entity || !entity->messagesRegistered) return;
    auto found = _registrations.find(entity.get());
    if (found != _registrations.end()) {
        // The record is moved out and erased first, so the loops below run over a local copy that
        // no change to _registrations can disturb.
        Registration reg = std::move(found->second);
        _registrations.erase(found);
        // A name can stand here twice when two mailboxes share it; the second removal finds
        // nothing and does no harm.
        for (const auto& msg : reg.byId) unregisterEntity(*entity, msg);
        for (const auto& [classId, msg] : reg.byClass) unregisterClass(*entity, classId, msg);
    }
    // Cleared even when no record was found, as happens after cleanup, so the entity can be
    // registered again.
    entity->messagesRegistered = false;
}

void MessageRegistry::collectAncestors(const IMessageEntity& entity, std::vector<std::string>& messages,
                                       std::vector<int>& ancestors) const
{
    const IMessageClass* cls = entity.get_entityClass();
    // A parent chain that loops back would never end; a class seen twice stops the walk.
    std::vector<const IMessageClass*> seen;
    for (const IMessageClass* p = cls ? cls->get_parent() : nullptr; p; p = p->get_parent()) {
        // The starting class is not in `seen`, so it is compared separately. The check comes
        // before anything is appended, which keeps a repeated class from adding its names or id
        // again.
        if (std::find(seen.begin(), seen.end(), p) != seen.end() || p == cls) break;
        seen.push_back(p);
        for (const IMailbox* box : p->get_mailboxes()) {
            if (box) messages.push_back(box->get_msg());
        }
        ancestors.push_back(p->get_id());
    }
}

void MessageRegistry::registerEntity(const EntityPtr& entity, const std::string& msg)
{
    if (!entity) return;
    messageEntities[msg].set(entity->get_id(), entity);
    registrationOf(entity).byId.push_back(msg);
}

void MessageRegistry::registerClass(const EntityPtr& entity, int classId, const std::string& msg)
{
    if (!entity) return;
    auto& list = messageClasses[msg][classId];
    // The same name can arrive twice, from two mailboxes or from a class and its ancestor. Joining
    // once keeps one list entry for one record in byClass, so a single erase on unregistering is
    // enough.
    bool present = std::any_of(list.begin(), list.end(), [&](const EntityRef& r) { return r.lock() == entity; });
    if (present) return;
    list.push_back(entity);
    registrationOf(entity).byClass.emplace_back(classId, msg);
}

void MessageRegistry::unregisterEntity(const IMessageEntity& entity, const std::string& msg)
{
    // Looked up with get, since operator[] would create an empty table for an unknown name.
    if (auto* ids = messageEntities.get(msg)) ids->remove(entity.get_id());
}

void MessageRegistry::unregisterClass(const IMessageEntity& entity, int classId, const std::string& msg)
{
    if (auto* classes = messageClasses.get(msg)) removeFromClassRegistry(*classes, classId, entity);
}

void MessageRegistry::removeFromClassRegistry(ClassLists& map, int classId, const IMessageEntity& entity)
{
    auto* list = map.get(classId);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const EntityRef& r) {
        auto locked = r.lock();
        // An expired reference locks to null and so cannot match the entity.
        return locked.get() == &entity;
    });
    if (it != list->end()) list->erase(it);
}

MessageRegistry::EntityPtr MessageRegistry::entityByIdForMsg(int id, const std::string& msg) const
{
    const auto* ids = messageEntities.get(msg);
    if (!ids) return nullptr;
    const auto* ref = ids->get(id);
    return ref ? ref->lock() : nullptr;
}

std::optional<std::vector<MessageRegistry::EntityPtr>>
MessageRegistry::entitiesByClassIdForMsg(int classId, const std::string& msg) const
{
    const auto* classes = messageClasses.get(msg);
    if (!classes) return std::nullopt;
    const auto* list = classes->get(classId);
    if (!list) return std::nullopt;
    std::vector<EntityPtr> live;
    // The list's size is an upper bound, as expired references are skipped below.
    live.reserve(list->size());
    for (const auto& ref : *list) {
        if (auto e = ref.lock()) live.push_back(std::move(e));
    }
    return live;
}

void MessageRegistry::cleanup()
{
    // All three go together, because the records in _registrations describe entries of the other
    // two.
    messageEntities.clear();
    messageClasses.clear();
    _registrations.clear();
}

void MessageRegistry::dump() const
{
    auto nameOf = [](const EntityPtr& e) {
        auto name = e->get_name();
        return name ? *name : std::string("null");
    };
    QLOG("*** ENTITIES ***");
    for (const auto& [msg, ids] : messageEntities) {
        QLOG("    MESSAGE: '", msg, "'");
        for (const auto& [id, ref] : ids) {
            auto e = ref.lock();
            if (e) QLOG("     => [", id, "] ", nameOf(e));
        }
    }
    QLOG("***  CLASSES ***");
    for (const auto& [msg, classes] : messageClasses) {
        QLOG("    MESSAGE:'", msg, "'");
        for (const auto& [classId, list] : classes) {
            // One line is built for a whole class list; expired entities are left out, but the
            // class id is still printed.
            std::string line = "        [" + std::to_string(classId) + "]";
            for (const auto& ref : list) {
                if (auto e = ref.lock()) line += " <" + std::to_string(e->get_id()) + " " + nameOf(e) + ">";
            }
            QLOG(line);
        }
    }
}

} // namespace util

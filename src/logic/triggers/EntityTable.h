#pragma once
// Per-entity state of a node, keyed by the entity's identity without owning it: a weak handle, so an entity that
// is gone never matches a later entity made at the same address; its entry is skipped and dropped at the next
// walk. Lookups take the entity the graph runs for; resets walk the live entries.

#include "core/IEntity.h"

#include <map>
#include <memory>

namespace logic::triggers {

template <typename V> class EntityTable {
public:
    using EntityPtr = std::shared_ptr<core::IEntity>;

    V* find(const EntityPtr& entity)
    {
        auto it = _map.find(std::weak_ptr<core::IEntity>(entity));
        return it == _map.end() ? nullptr : &it->second;
    }
    bool contains(const EntityPtr& entity) const { return _map.count(std::weak_ptr<core::IEntity>(entity)) != 0; }
    // The entry of the entity, made from `initial` when it has none.
    V& at(const EntityPtr& entity, V initial = V())
    {
        return _map.try_emplace(std::weak_ptr<core::IEntity>(entity), std::move(initial)).first->second;
    }
    void set(const EntityPtr& entity, V value) { _map.insert_or_assign(std::weak_ptr<core::IEntity>(entity), value); }
    void erase(const EntityPtr& entity) { _map.erase(std::weak_ptr<core::IEntity>(entity)); }
    // Removes the entry of a live entity known only by reference.
    void erase(const core::IEntity& entity)
    {
        for (auto it = _map.begin(); it != _map.end(); ++it) {
            auto live = it->first.lock();
            if (live.get() == &entity) {
                _map.erase(it);
                return;
            }
        }
    }
    V* find(const core::IEntity& entity)
    {
        for (auto& [key, value] : _map)
            if (key.lock().get() == &entity) return &value;
        return nullptr;
    }
    // Calls fn(entity, value) for every live entry; entries of entities that are gone are dropped. The table
    // may not be changed by fn (walk a copy of the keys for that: liveEntities).
    template <typename F> void forEachLive(F fn)
    {
        for (auto it = _map.begin(); it != _map.end();) {
            auto live = it->first.lock();
            if (!live) {
                it = _map.erase(it);
                continue;
            }
            fn(live, it->second);
            ++it;
        }
    }
    // Removes every live entry for which pred(entity, value) holds, and every entry of an entity that is gone.
    template <typename P> void eraseIf(P pred)
    {
        for (auto it = _map.begin(); it != _map.end();) {
            auto live = it->first.lock();
            if (!live || pred(live, it->second))
                it = _map.erase(it);
            else
                ++it;
        }
    }
    // True when no live entity has an entry (entries of gone entities are dropped on the way).
    bool emptyOfLive()
    {
        eraseIf([](const EntityPtr&, const V&) { return false; });
        return _map.empty();
    }
    void clear() { _map.clear(); }
    size_t size() const { return _map.size(); }

private:
    std::map<std::weak_ptr<core::IEntity>, V, std::owner_less<std::weak_ptr<core::IEntity>>> _map;
};

} // namespace logic::triggers

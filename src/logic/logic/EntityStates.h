#pragma once
// Per-entity state of a node, keyed by the entity's identity without owning it: the key is a weak handle, so an
// entity that has gone keeps its entry unreachable (no later entity can share its handle, as an address could)
// and its entry is skipped and dropped by the next walk. One map per node; the node's settings stay shared.

#include "core/IEntity.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace logic::logic {

template <typename T> class EntityStates {
public:
    using EntityPtr = std::shared_ptr<core::IEntity>;

    // The entity's state, or null when it has none. A null entity has one state of its own.
    T* find(const EntityPtr& entity)
    {
        auto at = _states.find(entity);
        return at == _states.end() ? nullptr : &at->second;
    }
    bool has(const EntityPtr& entity) const { return _states.find(entity) != _states.end(); }
    // The entity's state, made from `initial` when it has none.
    T& ensure(const EntityPtr& entity, const T& initial)
    {
        auto at = _states.find(entity);
        if (at != _states.end()) return at->second;
        // Nodes that are never reset would otherwise keep an entry for every entity that ever passed
        // (spawned shots, particles): drop the gone ones whenever the map has doubled since the last sweep.
        if (_states.size() >= _sweepAt) {
            dropGone();
            _sweepAt = std::max(MIN_SWEEP, _states.size() * 2);
        }
        return _states.emplace(std::weak_ptr<core::IEntity>(entity), initial).first->second;
    }
    void set(const EntityPtr& entity, T value) { ensure(entity, value) = std::move(value); }
    void erase(const EntityPtr& entity)
    {
        auto at = _states.find(entity);
        if (at != _states.end()) _states.erase(at);
    }
    // The state of the entity behind a reference (resets hand one over); null when it has none or is gone.
    T* find(const core::IEntity& entity)
    {
        for (auto& [handle, state] : _states) {
            auto live = handle.lock();
            if (live.get() == &entity) return &state;
        }
        return nullptr;
    }
    void erase(const core::IEntity& entity)
    {
        for (auto at = _states.begin(); at != _states.end(); ++at)
            if (at->first.lock().get() == &entity) {
                _states.erase(at);
                return;
            }
    }
    // The entities that still exist and have a state; entries of entities that are gone are dropped here.
    std::vector<EntityPtr> liveEntities()
    {
        std::vector<EntityPtr> live;
        for (auto at = _states.begin(); at != _states.end();) {
            if (auto e = at->first.lock()) {
                live.push_back(std::move(e));
                ++at;
            } else {
                at = _states.erase(at);
            }
        }
        return live;
    }
    // Drops the state of every living entity that `resettable` accepts (and every entry of a gone entity).
    template <typename Pred> void eraseIf(Pred resettable)
    {
        for (const auto& e : liveEntities())
            if (resettable(*e)) erase(e);
    }
    void clear() { _states.clear(); }
    // Drops the entries of entities that are gone.
    void dropGone()
    {
        for (auto at = _states.begin(); at != _states.end();)
            at = at->first.expired() ? _states.erase(at) : std::next(at);
    }
    size_t size() const { return _states.size(); }

private:
    static constexpr size_t MIN_SWEEP = 64;

    std::map<std::weak_ptr<core::IEntity>, T, std::owner_less<>> _states;
    size_t _sweepAt = MIN_SWEEP;
};

} // namespace logic::logic

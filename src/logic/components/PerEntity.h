#pragma once
// A node's memory per entity. Entries are keyed by the entity's run-wide serial and hold the entity weakly, so
// the memory never keeps a released entity alive; walks see entries in the order entities were made, and a
// walk may drop entries while it runs (it goes over a copy).

#include "core/Entity.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace logic::components {

template <typename T> class PerEntity {
public:
    struct Entry {
        std::weak_ptr<core::Entity> entity;
        T value;
    };

    T* find(const core::Entity& e)
    {
        auto it = _entries.find(e.get_serial());
        return it == _entries.end() ? nullptr : &it->second.value;
    }
    T& put(const std::shared_ptr<core::Entity>& e, T value)
    {
        auto& entry = _entries[e->get_serial()];
        entry.entity = e;
        entry.value = std::move(value);
        return entry.value;
    }
    bool erase(const core::Entity& e) { return _entries.erase(e.get_serial()) != 0; }
    void clear() { _entries.clear(); }
    bool empty() const { return _entries.empty(); }
    size_t size() const { return _entries.size(); }
    // The entries as they are now, with their serials.
    std::vector<std::pair<std::uint64_t, Entry>> snapshot() const { return {_entries.begin(), _entries.end()}; }
    bool eraseSerial(std::uint64_t serial) { return _entries.erase(serial) != 0; }
    template <typename F> bool any(F&& f) const
    {
        for (const auto& [serial, entry] : _entries)
            if (f(entry)) return true;
        return false;
    }

private:
    std::map<std::uint64_t, Entry> _entries;
};

} // namespace logic::components

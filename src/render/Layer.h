#pragma once
// One layer key's entities inside a bucket of the spatial hash: a membership set and the same entities in the
// order they were filed. The hash holds entities without owning them; the surface removes them before they go.
//
// Entities are re-filed whenever they cross a cell, so the set is an open-addressed table of pointers that
// grows but never allocates per entity: filing and taking out cost no allocation once a layer has its size.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {
class IEntity;
}

namespace render {

class Layer {
public:
    // Files the entity once; a repeat does nothing.
    void add(core::IEntity& entity);
    // Takes the entity out; an entity that is not here is logged and nothing changes.
    void remove(core::IEntity& entity);
    bool has(const core::IEntity& entity) const { return _count != 0 && _slots[find(&entity)] == &entity; }
    // Takes every entity out, keeping the storage.
    void clear();

    std::vector<core::IEntity*> entityArray;

private:
    // The slot holding `entity`, or the empty slot where it would go.
    size_t find(const core::IEntity* entity) const
    {
        const size_t mask = _slots.size() - 1;
        size_t i = home(entity);
        while (_slots[i] && _slots[i] != entity) i = (i + 1) & mask;
        return i;
    }
    size_t home(const core::IEntity* entity) const
    {
        return size_t((reinterpret_cast<uintptr_t>(entity) >> 4) * 0x9E3779B97F4A7C15ull >> 16) & (_slots.size() - 1);
    }
    void grow();

    std::vector<const core::IEntity*> _slots; // null: empty; a power of two long, at most half full
    size_t _count = 0;
};

} // namespace render

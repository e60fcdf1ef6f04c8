#pragma once
// One layer key's entities inside a bucket of the spatial hash: a membership set and the same entities in the
// order they were filed. The hash holds entities without owning them; the surface removes them before they go.

#include <unordered_set>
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
    bool has(const core::IEntity& entity) const { return entityMap.count(&entity) != 0; }

    std::unordered_set<const core::IEntity*> entityMap;
    std::vector<core::IEntity*> entityArray;
};

} // namespace render

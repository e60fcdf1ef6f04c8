#pragma once
// One key of the spatial hash: a Layer per layer key (0 the background, n game layer n of the foreground),
// made on first use and kept when empty.

#include "render/Layer.h"

#include <memory>
#include <vector>

namespace render {

class Bucket {
public:
    // A negative key is logged and files nothing.
    void insert(core::IEntity& entity, int layerKey);
    // A key this bucket never held is logged and nothing changes.
    void remove(core::IEntity& entity, int layerKey);
    // The layer of the key, or null.
    Layer* layerAt(int layerKey) const
    {
        return layerKey >= 0 && size_t(layerKey) < layers.size() ? layers[size_t(layerKey)].get() : nullptr;
    }

    // Indexed by layer key; null until the key is first used.
    std::vector<std::unique_ptr<Layer>> layers;
};

} // namespace render

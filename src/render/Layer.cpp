#include "render/Layer.h"

#include "core/IEntity.h"
#include "platform/runtime/Log.h"

#include <algorithm>

namespace render {

void Layer::grow()
{
    std::vector<const core::IEntity*> old = std::move(_slots);
    _slots.assign(old.empty() ? 8 : old.size() * 2, nullptr);
    for (const auto* entity : old)
        if (entity) _slots[find(entity)] = entity;
}

void Layer::add(core::IEntity& entity)
{
    if ((_count + 1) * 2 > _slots.size()) grow();
    size_t i = find(&entity);
    if (_slots[i]) return;
    _slots[i] = &entity;
    ++_count;
    entityArray.push_back(&entity);
}

void Layer::remove(core::IEntity& entity)
{
    size_t i = _count ? find(&entity) : 0;
    if (!_count || _slots[i] != &entity) {
        QLOG("WARNING: attempted to remove entity from layer, but it's not here:", entity.toString());
        return;
    }
    // Backward-shift deletion: later members of the probe run move up, so no tombstones are left.
    const size_t mask = _slots.size() - 1;
    for (size_t j = (i + 1) & mask; _slots[j]; j = (j + 1) & mask) {
        size_t k = home(_slots[j]);
        // The member at j may fill the hole at i unless its home lies cyclically in (i, j].
        bool homeBetween = i <= j ? (i < k && k <= j) : (i < k || k <= j);
        if (homeBetween) continue;
        _slots[i] = _slots[j];
        i = j;
    }
    _slots[i] = nullptr;
    --_count;
    auto at = std::find(entityArray.begin(), entityArray.end(), &entity);
    if (at != entityArray.end()) entityArray.erase(at);
}

void Layer::clear()
{
    std::fill(_slots.begin(), _slots.end(), nullptr);
    _count = 0;
    entityArray.clear();
}

} // namespace render

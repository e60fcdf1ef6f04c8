#include "render/Layer.h"

#include "core/IEntity.h"
#include "platform/runtime/Log.h"

#include <algorithm>

namespace render {

void Layer::add(core::IEntity& entity)
{
    if (!entityMap.insert(&entity).second) return;
    entityArray.push_back(&entity);
}

void Layer::remove(core::IEntity& entity)
{
    if (entityMap.erase(&entity) == 0) {
        QLOG("WARNING: attempted to remove entity from layer, but it's not here:", entity.toString());
        return;
    }
    auto at = std::find(entityArray.begin(), entityArray.end(), &entity);
    if (at != entityArray.end()) entityArray.erase(at);
}

} // namespace render

#include "core/IEntity.h"

#include "render/SceneGraph.h"

namespace core {

IEntity::~IEntity()
{
    // The hash would otherwise re-file freed memory at its next read.
    if (movedIn) movedIn->unmark(*this);
}

void IEntity::thinkEach(const std::vector<std::shared_ptr<IEntity>>& list, double t)
{
    // Asks for entity i + 2 and for the tile of entity i + 1 (whose first line came with the previous step), so
    // that the next entities' memory is on its way while this one runs. Only entities the list holds at that
    // moment are read.
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + 2 < list.size()) __builtin_prefetch(list[i + 2].get());
        if (i + 1 < list.size())
            if (const IEntity* next = list[i + 1].get()) __builtin_prefetch(next->tile.get());
        // The list's hold, taken before the call: the entity's graph may take it out of the list.
        std::shared_ptr<IEntity> keep = list[i];
        if (keep) keep->thinkHeld(keep, t);
    }
}

} // namespace core

/*
 * Sets Spawn2 up as the older node; the flag must be set before Spawn2::construct, which chooses
 * the input names and passIndices by it.
 */
#include "logic/components/Spawn.h"

#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

void Spawn::construct(IBehaviorHost& host, const Value* data)
{
    _legacy = true;
    _spawnInput = 0;
    _xInput = 1;
    _yInput = 2;
    Spawn2::construct(host, data);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Spawn::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Spawn>::create(*this, "attacher");
}

} // namespace logic::components

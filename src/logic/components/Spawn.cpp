#include "logic/components/Spawn.h"

namespace logic::components {

void Spawn::construct(IBehaviorHost& host, const Value* data)
{
    _legacy = true;
    _spawnInput = 0;
    _xInput = 1;
    _yInput = 2;
    Spawn2::construct(host, data);
}

} // namespace logic::components

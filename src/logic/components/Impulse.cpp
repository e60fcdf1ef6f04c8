#include "logic/components/Impulse.h"

namespace logic::components {

void Impulse::construct(IBehaviorHost& host, const Value* data)
{
    constructPush(host, data, "Impulse", "spring.png");
}

} // namespace logic::components

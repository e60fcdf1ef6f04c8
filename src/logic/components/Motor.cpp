#include "logic/components/Motor.h"

namespace logic::components {

void Motor::construct(IBehaviorHost& host, const Value* data)
{
    constructPush(host, data, "Motor", "gears.png");
}

} // namespace logic::components

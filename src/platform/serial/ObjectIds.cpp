#include "platform/serial/ObjectIds.h"

#include <limits>

namespace platform::serial {

ObjectIds& ObjectIds::shared()
{
    static ObjectIds ids;
    return ids;
}

int32_t ObjectIds::next()
{
    // Id 0 stands for "no object" on the wire, so the counter skips it if it should ever wrap.
    if (_counter == std::numeric_limits<int32_t>::max()) _counter = 0;
    return ++_counter;
}

void ObjectIds::observe(int32_t id)
{
    int32_t low = id & COUNTER_MASK;
    if (low > _counter) _counter = low;
}

} // namespace platform::serial

#pragma once
// The counter that numbers serialisable message objects. Making an object takes the next id (1, 2, 3 ...);
// reading a record with a higher id raises the counter to it, so later local ids stay above every id seen.
// Only the low 24 bits of an id count as the counter. The program uses one shared counter; tests make their own.

#include <cstdint>

namespace platform::serial {

class ObjectIds {
public:
    static constexpr int32_t COUNTER_MASK = 0xFFFFFF;

    // The counter every message object of the program takes its id from.
    static ObjectIds& shared();

    // Increments the counter and returns the new id.
    int32_t next();
    // Raises the counter to a received id's low 24 bits when they are above it.
    void observe(int32_t id);
    int32_t counter() const { return _counter; }

private:
    int32_t _counter = 0;
};

} // namespace platform::serial

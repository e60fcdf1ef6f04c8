#pragma once
// The program's random numbers: uniform doubles in [0, 1), seeded differently on every run. Not for secrets.
// Loop thread only.

#include <cstdint>

namespace platform::runtime {

class Random {
public:
    // Uniform in [0, 1).
    static double next();
    // A whole number in 0 .. n-1; 0 when n <= 0.
    static int below(int n);
    // Makes the sequence repeatable (tests).
    static void seed(uint64_t seed);
};

} // namespace platform::runtime

#include "platform/runtime/Random.h"

#include <chrono>
#include <random>

namespace platform::runtime {

namespace {
std::mt19937_64& generator()
{
    static std::mt19937_64 gen([] {
        // Two independent sources, so two runs started in the same instant still differ.
        std::random_device device;
        auto time = static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        std::seed_seq seq{static_cast<uint32_t>(device()), static_cast<uint32_t>(device()), static_cast<uint32_t>(time),
                          static_cast<uint32_t>(time >> 32)};
        return std::mt19937_64(seq);
    }());
    return gen;
}
} // namespace

double Random::next()
{
    // The top 53 bits as a fraction: exactly representable, never 1.
    return static_cast<double>(generator()() >> 11) * (1.0 / 9007199254740992.0);
}

int Random::below(int n)
{
    if (n <= 0) return 0;
    return static_cast<int>(next() * n);
}

void Random::seed(uint64_t seed)
{
    generator().seed(seed);
}

} // namespace platform::runtime

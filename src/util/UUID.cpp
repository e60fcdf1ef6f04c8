#include "util/UUID.h"

#include "platform/runtime/Random.h"

#include <chrono>
#include <unordered_set>

namespace util {

int UUID::id = -1;

namespace {

double uniform()
{
    return platform::runtime::Random::next();
}

const char* const HEX = "0123456789abcdef";

} // namespace

std::string UUID::compose(unsigned long long epochMs, double (*random)())
{
    std::string out(16, '0');
    uint32_t time = static_cast<uint32_t>(epochMs & 0xFFFFFFFFull);
    for (int k = 7; k >= 0; --k) {
        out[static_cast<size_t>(k)] = HEX[time & 0xF];
        time >>= 4;
    }
    for (size_t k = 8; k < 16; ++k) {
        if (k == 14) {
            out[k] = '4';
            continue;
        }
        int digit = static_cast<int>(16 * random());
        out[k] = HEX[digit < 0 ? 0 : (digit > 15 ? 15 : digit)];
    }
    return out;
}

std::string UUID::uuid()
{
    // Ids made within the same millisecond share their time digits, and a clock set back repeats earlier ones;
    // every id handed out is remembered and a repeat is drawn again, so no id occurs twice in one run.
    static std::unordered_set<std::string> issued;
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (;;) {
        std::string candidate = compose(static_cast<unsigned long long>(now), &uniform);
        if (issued.insert(candidate).second) return candidate;
    }
}

int UUID::nextTransientId()
{
    return --id;
}

} // namespace util

#include "util/UUID.h"

#include "platform/runtime/Random.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace util {

int UUID::id = -1;

namespace {

double uniform()
{
    return platform::runtime::Random::next();
}

const char* const HEX = "0123456789abcdef";

// Every id handed out in this run, as the 64-bit number its 16 digits spell: open addressing in one table,
// never more than half full. An id is never 0 (its 15th digit is 4), so 0 marks a free slot. Kept this compact
// because a run hands out thousands of ids per graph it reads and never forgets one.
class IssuedIds {
public:
    // False when the value was handed out before.
    bool insert(uint64_t value)
    {
        if (2 * (_count + 1) > _slots.size()) grow();
        if (!place(_slots, value)) return false;
        ++_count;
        return true;
    }

private:
    static size_t slotOf(uint64_t value, size_t mask)
    {
        // The time digits of ids made close together differ little: mix every bit into the slot number.
        value ^= value >> 33;
        value *= 0xff51afd7ed558ccdull;
        value ^= value >> 33;
        return static_cast<size_t>(value) & mask;
    }
    static bool place(std::vector<uint64_t>& slots, uint64_t value)
    {
        const size_t mask = slots.size() - 1;
        for (size_t at = slotOf(value, mask);; at = (at + 1) & mask) {
            if (slots[at] == value) return false;
            if (slots[at] == 0) {
                slots[at] = value;
                return true;
            }
        }
    }
    void grow()
    {
        std::vector<uint64_t> bigger(_slots.empty() ? 1024 : 2 * _slots.size(), 0);
        for (uint64_t v : _slots)
            if (v != 0) place(bigger, v);
        _slots.swap(bigger);
    }

    std::vector<uint64_t> _slots;
    size_t _count = 0;
};

IssuedIds& issued()
{
    static IssuedIds ids;
    return ids;
}

uint64_t valueOf(const std::string& id)
{
    uint64_t v = 0;
    for (char c : id) v = (v << 4) | static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    return v;
}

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

std::string UUID::issue(unsigned long long epochMs, double (*random)())
{
    // Ids made within the same millisecond share their time digits, and a clock set back repeats earlier ones;
    // every id handed out is remembered and a repeat is drawn again, so no id occurs twice in one run.
    for (;;) {
        std::string candidate = compose(epochMs, random);
        if (issued().insert(valueOf(candidate))) return candidate;
    }
}

std::string UUID::uuid()
{
    auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return issue(static_cast<unsigned long long>(now), &uniform);
}

int UUID::nextTransientId()
{
    return --id;
}

} // namespace util

#pragma once
// Identifiers stamped on things the program creates: 16 lower-case hexadecimal digits from the clock and a
// random source (nodes, shared values, peer ids), and decreasing negative transient ids for objects made at
// play time that have no id from the service.

#include <string>

namespace util {

class UUID {
public:
    // The last transient id handed out; starts at -1 and only ever decreases.
    static int id;

    // 8 digits of the low 32 bits of the wall clock in milliseconds, then 8 random digits of which the 15th
    // character of the whole is "4". Never the same text twice in one run.
    static std::string uuid();
    // -2, -3, -4 ... for this run.
    static int nextTransientId();

    // The id for a given clock reading and random source (r in [0, 1)); the building block of uuid().
    static std::string compose(unsigned long long epochMs, double (*random)());
    // compose(), drawn again until the id is none handed out before in this run; uuid() with the wall clock.
    static std::string issue(unsigned long long epochMs, double (*random)());
};

} // namespace util

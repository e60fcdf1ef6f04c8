#pragma once
// Numbers as the program writes them into text: doubles in the general form with 15 significant digits
// ("%.15g": 1.0 -> "1", 1/3 -> "0.333333333333333", 0.00001 -> "1e-05", 1e15 -> "1e+15"), integers in plain
// decimal, colours in upper-case hex. Also the double -> Int conversions, which never hit undefined behaviour.

#include <cstdint>
#include <string>

namespace platform::runtime {

class NumberFormat {
public:
    // "%.15g" without locale; NaN -> "NaN", infinities -> "Infinity" / "-Infinity", -0 -> "0".
    static std::string format(double value);
    static std::string format(int value) { return std::to_string(value); }
    static std::string format(long long value) { return std::to_string(value); }
    static std::string format(unsigned value) { return std::to_string(value); }
    static std::string format(bool value) { return value ? "true" : "false"; }

    // Upper-case hex without leading zeros: 0x00FFFFFF -> "FFFFFF", 0 -> "0".
    static std::string hex(uint32_t value);
    // Left-padded with zeros to at least `digits` digits: hex(0xFF, 6) -> "0000FF".
    static std::string hex(uint32_t value, int digits);

    // The whole part (truncation toward zero), saturated to the 32-bit range; NaN -> 0.
    static int toInt(double value);
    // Rounding half up: floor(x + 0.5) (2.5 -> 3, -2.5 -> -2).
    static double round(double value);
    // round() as an Int, saturated like toInt.
    static int roundToInt(double value) { return toInt(round(value)); }
};

} // namespace platform::runtime

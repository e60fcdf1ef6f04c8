#pragma once
// Small integer and floating-point helpers and a table of mathematical constants.

#include <cstdint>

namespace math {

class Fast {
public:
    static constexpr double E = 2.718281828459045;
    static constexpr double LN2 = 0.6931471805599453;
    static constexpr double LN10 = 2.302585092994046;
    static constexpr double LOG2E = 1.4426950408889634;
    static constexpr double LOG10E = 0.43429448190325176;
    static constexpr double PI = 3.141592653589793;
    static constexpr double SQRT1_2 = 0.7071067811865476;
    static constexpr double SQRT2 = 1.4142135623730951;
    // INT_MIN and INT_MAX are taken by the C library's macros, so these carry a suffix.
    static constexpr int32_t INT_MIN_VALUE = -2147483647 - 1;
    static constexpr int32_t INT_MAX_VALUE = 2147483647;
    static constexpr double FLOAT_MIN = -1.79769313486231e+308;
    static constexpr double FLOAT_MAX = 1.79769313486231e+308;

    static int max_Int(int a, int b) { return a > b ? a : b; }
    static int min_Int(int a, int b) { return a < b ? a : b; }
    static double max_Float(double a, double b) { return a > b ? a : b; }
    // -a for negatives; INT_MIN stays itself.
    static int fastAbs(int a);
    // Truncation toward zero (the floor for zero and positive values only); NaN gives 0, out of range
    // saturates.
    static int fastFloor(double x) { return toInt(x); }
    static double toRadians(double x) { return (x * 3.141592653589793) / 180; }
    static double toDegrees(double x) { return (x * 180) / 3.141592653589793; }
    static int sign(double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
    // A double to a 32-bit integer by truncation, without undefined behaviour.
    static int toInt(double x);
};

} // namespace math

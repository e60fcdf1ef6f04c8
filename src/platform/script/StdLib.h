#pragma once
// The two namespaces every formula sees: Math (constants and functions of numbers) and Std (conversions).
// Both are built once per process and shared, read-only, by every interpreter.

#include "platform/script/Value.h"

namespace platform::script {

class StdLib {
public:
    // Math: PI, NaN, POSITIVE_INFINITY, NEGATIVE_INFINITY; abs, min, max, sin, cos, tan, asin, acos, atan,
    // atan2, exp, log, pow, sqrt, ffloor, fceil, fround (Float results); floor, ceil, round (Int results,
    // saturating); random() in [0, 1); isNaN, isFinite (Bool).
    static const Value& mathNamespace();
    // Std: int(x) (truncation toward zero), parseInt(text) (Int, or null when the text starts with no
    // number), parseFloat(text) (NaN when none), string(x), random(n) (0 to n - 1; 0 when n <= 1).
    static const Value& stdNamespace();
};

} // namespace platform::script

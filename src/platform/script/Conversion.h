#pragma once
// Number and text conversions of the formula language, and the rule that turns a formula's value into the
// integer the caller sends on: Int as is, Float truncated toward zero, text the integer it begins with,
// null 0, anything else a conversion error. Numbers and texts follow the program-wide rules of
// platform::runtime::NumberFormat and NumberParse, so a formula prints and reads numbers as the rest does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::script {

class Value;

class Conversion {
public:
    // "%.15g" with "NaN", "Infinity", "-Infinity", and "0" for -0.
    static std::string floatToText(double v);

    // Truncation toward zero that never overflows: NaN is 0, values beyond the 32-bit range saturate.
    static int32_t floatToInt(double v);

    // The integer a text begins with: "0x"/"0X" starts a hexadecimal number (32 bits kept), otherwise
    // leading blanks, an optional sign and decimal digits up to the first other character, saturating at the
    // 32-bit limits. No digits: no value.
    static std::optional<int32_t> parseInt(std::string_view text);

    // Leading blanks, optional sign, digits with an optional fraction and exponent; the rest is ignored.
    // No digits: NaN.
    static double parseFloat(std::string_view text);

    // The formula result as an integer. Raises platform::runtime::Error for Bool, namespaces and functions.
    static int32_t resultToInt(const Value& value);
};

} // namespace platform::script

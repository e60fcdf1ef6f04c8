/*
 * Converts numbers to locale-free text and doubles to whole numbers, settling the special values
 * before the general conversion runs.
 */
#include "platform/runtime/NumberFormat.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace platform::runtime {

std::string NumberFormat::format(double value)
{
    // to_chars would write "nan" and "inf" instead of these spellings.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0"; // also -0
    char buffer[64];
    // to_chars in general form with a precision is "%.15g" without the locale's decimal mark.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::string NumberFormat::hex(uint32_t value)
{
    return hex(value, 1);
}

std::string NumberFormat::hex(uint32_t value, int digits)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    // Tests after the first digit, so 0 still gives "0"; 0x1A yields 'A', then puts '1' in front.
    do {
        text.insert(text.begin(), DIGITS[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text;
}

int NumberFormat::toInt(double value)
{
    if (std::isnan(value)) return 0;
    // Both bounds are checked before the cast, because casting an out-of-range double to int is
    // undefined.
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

double NumberFormat::round(double value)
{
    return std::floor(value + 0.5);
}

} // namespace platform::runtime

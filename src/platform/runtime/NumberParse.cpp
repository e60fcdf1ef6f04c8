/*
 * Reads numbers with hand-written scans that walk an index forward and stop at the first character
 * that does not fit. Each reader has its own rules for blanks, signs and prefixes, so they are not
 * interchangeable on the same text.
 */
#include "platform/runtime/NumberParse.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace platform::runtime {

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<int> NumberParse::parseInt(std::string_view text)
{
    // The prefix is looked for only at the very start: " 0x10" and "-0x10" take the decimal path,
    // stop at the 'x' and give 0.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t value = 0;
        size_t i = 2;
        // Earlier digits shift out at the top, so "0x123456789" gives 0x23456789.
        for (; i < text.size() && hexValue(text[i]) >= 0; ++i)
            value = (value << 4) | static_cast<uint32_t>(hexValue(text[i]));
        if (i == 2) return std::nullopt;
        return static_cast<int>(value);
    }
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t digitsStart = i;
    // Wider than the result so that overflow shows: "99999999999" stops growing at 9999999999 and
    // is then cut to INT_MAX. Longer digit runs cannot overflow it either.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Past the 32-bit range the value only needs to stay past it.
        if (value <= 1LL << 32) value = value * 10 + (text[i] - '0');
    }
    if (i == digitsStart) return std::nullopt;
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

uint32_t NumberParse::parseHexColor(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Without this skip "0xFF" would end at the 'x' and give 0 instead of 255.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
        hexValue(text[i + 2]) >= 0)
        i += 2;
    uint32_t value = 0;
    for (; i < text.size() && hexValue(text[i]) >= 0; ++i)
        value = (value << 4) | static_cast<uint32_t>(hexValue(text[i]));
    // Unsigned subtraction wraps, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

// Copies the accepted characters into `number` and converts that copy. "1.5.2" ends at the second
// point and gives 1.5; a leading blank or '+' ends the scan at once and gives NaN.
double NumberParse::parseDecimal(std::string_view text)
{
    size_t i = 0;
    std::string number;
    if (i < text.size() && text[i] == '-') {
        number.push_back('-');
        ++i;
    }
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
            number.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            number.push_back(c);
        } else {
            break;
        }
    }
    // Catches "", "-" and ".", so from_chars below has at least one digit to read.
    if (!digit) return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    const char* begin = number.c_str();
    auto result = std::from_chars(begin, begin + number.size(), value);
    if (result.ec != std::errc()) {
        // Out of range: the magnitude is beyond a double.
        return number[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

} // namespace platform::runtime

#include "platform/script/Conversion.h"

#include "platform/runtime/Error.h"
#include "platform/script/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::script {

namespace {
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::string Conversion::floatToText(double v)
{
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0"; // also -0
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

int32_t Conversion::floatToInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v); // truncates toward zero, in range here
}

std::optional<int32_t> Conversion::parseInt(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint64_t value = 0;
        size_t i = 2;
        for (; i < text.size() && hexDigit(text[i]) >= 0; ++i) {
            value = value * 16 + static_cast<uint64_t>(hexDigit(text[i]));
            if (value > 0xFFFFFFFFull) return std::numeric_limits<int32_t>::max();
        }
        if (i == 2) return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t start = i;
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (!saturated) {
            value = value * 10 + (text[i] - '0');
            if (value > 2147483648LL) saturated = true;
        }
    }
    if (i == start) return std::nullopt;
    if (negative) value = -value;
    if (saturated || value > std::numeric_limits<int32_t>::max())
        return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

double Conversion::parseFloat(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            i = e;
        }
    }
    // from_chars takes no leading '+' and is independent of the C locale.
    std::string_view number = text.substr(start, i - start);
    bool negative = false;
    if (number[0] == '+' || number[0] == '-') {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: from_chars leaves the value alone, so decide by the exponent.
        bool tiny = number.find_first_of("eE") != std::string_view::npos &&
                    number.find('-', number.find_first_of("eE")) != std::string_view::npos;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

int32_t Conversion::resultToInt(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Int:
        return value.asInt();
    case Value::Kind::Float:
        return floatToInt(value.asFloat());
    case Value::Kind::String:
        return parseInt(value.asString()).value_or(0);
    case Value::Kind::Null:
        return 0;
    default:
        throw runtime::Error(std::string("Cannot convert ") + Value::kindName(value.kind()) + " to Int");
    }
}

} // namespace platform::script

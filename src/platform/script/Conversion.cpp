/*
 * Converts between numbers, texts and formula values. Most conversions forward to the runtime
 * number helpers; parseFloat() scans the text itself and passes just the numeric part to
 * from_chars. resultToInt() picks the conversion by the value's kind and throws for kinds that
 * have no integer form.
 */
#include "platform/script/Conversion.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/NumberParse.h"
#include "platform/script/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform::script {

namespace {
// A fixed ASCII set, so the result does not depend on the C locale as isspace would.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::string Conversion::floatToText(double v)
{
    return runtime::NumberFormat::format(v);
}

int32_t Conversion::floatToInt(double v)
{
    return runtime::NumberFormat::toInt(v);
}

std::optional<int32_t> Conversion::parseInt(std::string_view text)
{
    return runtime::NumberParse::parseInt(text);
}

// Finds the longest numeric prefix, then converts it. For " -1.5e3kg" the blank is skipped, the
// scan stops at "k", the sign is set aside, "1.5e3" gives 1500 and the result is -1500.
double Conversion::parseFloat(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-" are
    // NaN.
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
        // The exponent is taken only when a digit follows, so "2e" and "2e+" both read as 2 with
        // the rest ignored.
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            i = e;
        }
    }
    // from_chars takes no leading '+' and is independent of the C locale.
    std::string_view number = text.substr(start, i - start);
    bool negative = false;
    // number[0] exists because at least one digit was counted above.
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
    // Negating at the end keeps the sign of zero: "-0" gives -0.0.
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
        // A text that does not begin with an integer counts as 0 rather than raising an error.
        return parseInt(value.asString()).value_or(0);
    case Value::Kind::Null:
        return 0;
    default:
        throw runtime::Error(std::string("Cannot convert ") + Value::kindName(value.kind()) + " to Int");
    }
}

} // namespace platform::script

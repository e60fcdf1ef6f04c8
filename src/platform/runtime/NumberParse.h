#pragma once
// Text read as a number, with the program's lenient rules: nothing here throws, and a text without digits
// gives no value (or the documented fallback) instead of an error.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::runtime {

class NumberParse {
public:
    // Integer: a text beginning "0x"/"0X" is hexadecimal (its low 32 bits: "0xFFFFFFFF" -> -1); any other text
    // is decimal with leading blanks skipped, an optional sign and digits up to the first other character,
    // saturated to the 32-bit range. No digits -> no value ("abc", "", "-", "0x").
    static std::optional<int> parseInt(std::string_view text);
    // parseInt, with `fallback` for no value (callers usually take 0).
    static int parseIntOr(std::string_view text, int fallback = 0) { return parseInt(text).value_or(fallback); }

    // A typed colour: leading blanks skipped, optional sign, the longest run of hex digits (an optional "0x"
    // before them), rest ignored; no digit -> 0; a minus negates; 32 bits kept.
    static uint32_t parseHexColor(std::string_view text);

    // A typed decimal: optional "-", digits with at most one ".", at least one digit; what follows is
    // ignored. Anything else -> NaN.
    static double parseDecimal(std::string_view text);
};

} // namespace platform::runtime

/*
 * Packs colour channels into 32 bits and parses colours from text. Fractions become integers first
 * and are then shifted and combined by OR, so an out-of-range channel reaches its neighbours. The
 * setters rebuild the whole colour from the getters' masked channels plus the new value.
 */
#include "util/Color.h"

#include <cctype>
#include <cmath>
#include <limits>

namespace util {

// These are constant-initialised, so static initialisers in other files can read them.
const Color Color::TRANSPARENT = 0x00000000;
const Color Color::BLACK = 0xFF000000;
const Color Color::WHITE = 0xFFFFFFFF;
const Color Color::RED = 0xFFFF0000;
const Color Color::GREEN = 0xFF00FF00;
const Color Color::BLUE = 0xFF0000FF;
const Color Color::CYAN = 0xFF00FFFF;
const Color Color::MAGENTA = 0xFFFF00FF;
const Color Color::YELLOW = 0xFFFFFF00;

namespace {

// A fraction times 255, truncated toward zero, kept in 32 bits without undefined behaviour for any input.
int64_t fractionToChannel(double f)
{
    double v = std::trunc(f * 255.0);
    // NaN and infinity have no integer value, and the range checks below come before the cast
    // because casting an out-of-range double is undefined.
    if (!std::isfinite(v)) return 0;
    if (v > 4294967295.0) return 0xFFFFFFFF;
    if (v < -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(v);
}

// Negative channels keep their sign bits: a blue of -1 sets all 32 bits. Half-red on opaque black,
// 255 and 127, gives 0xFF7F0000.
uint32_t combine(int64_t a, int64_t r, int64_t g, int64_t b)
{
    auto bits = [](int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); };
    return (bits(a) << 24) | (bits(r) << 16) | (bits(g) << 8) | bits(b);
}

} // namespace

Color Color::fromARGBf(double a, double r, double g, double b)
{
    return Color(combine(fractionToChannel(a), fractionToChannel(r), fractionToChannel(g), fractionToChannel(b)));
}

Color Color::fromString(const std::string* text)
{
    if (!text) return TRANSPARENT;
    const std::string& s = *text;
    // The prefix counts only at the very start: " 0x10" and "-0x10" go to the decimal branch,
    // which stops at the x and gives 0.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        uint64_t v = 0;
        bool any = false;
        for (size_t k = 2; k < s.size() && std::isxdigit(static_cast<unsigned char>(s[k])); ++k) {
            any = true;
            char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
            int digit = c <= '9' ? c - '0' : c - 'a' + 10;
            // Once past 32 bits the value stops growing, so long input cannot wrap; the remaining
            // digits are only skipped.
            if (v <= 0xFFFFFFFFull) v = v * 16 + static_cast<uint64_t>(digit);
        }
        if (!any) return TRANSPARENT;
        return Color(v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v));
    }
    size_t k = 0;
    while (k < s.size() &&
           (s[k] == ' ' || s[k] == '\t' || s[k] == '\n' || s[k] == '\r' || s[k] == '\f' || s[k] == '\v'))
        ++k;
    bool negative = false;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
    int64_t v = 0;
    bool any = false;
    for (; k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); ++k) {
        any = true;
        if (v <= 2147483648LL) v = v * 10 + (s[k] - '0');
    }
    // Text after the digits is ignored, so "12px" gives 12, while a lone sign gives TRANSPARENT.
    if (!any) return TRANSPARENT;
    if (negative) v = -v;
    // Decimal saturates as signed, unlike hexadecimal: "4294967295" gives 0x7FFFFFFF, while "-1"
    // gives 0xFFFFFFFF.
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483648LL) v = -2147483648LL;
    return Color(static_cast<uint32_t>(static_cast<int32_t>(v)));
}

// The integer setters return v as passed, not the channel as stored: set_ri(300) on opaque black
// returns 300 but leaves red at 44, the extra bit landing in alpha.
int Color::set_ai(int v)
{
    *this = fromARGBi(v, get_ri(), get_gi(), get_bi());
    return v;
}
int Color::set_ri(int v)
{
    *this = fromARGBi(get_ai(), v, get_gi(), get_bi());
    return v;
}
int Color::set_gi(int v)
{
    *this = fromARGBi(get_ai(), get_ri(), v, get_bi());
    return v;
}
int Color::set_bi(int v)
{
    *this = fromARGBi(get_ai(), get_ri(), get_gi(), v);
    return v;
}
// The fraction setters pass all four channels through fractionToChannel, so 0.5 is stored as 127
// and reads back slightly below 0.5.
double Color::set_af(double v)
{
    *this = fromARGBf(v, get_rf(), get_gf(), get_bf());
    return v;
}
double Color::set_rf(double v)
{
    *this = fromARGBf(get_af(), v, get_gf(), get_bf());
    return v;
}
double Color::set_gf(double v)
{
    *this = fromARGBf(get_af(), get_rf(), v, get_bf());
    return v;
}
double Color::set_bf(double v)
{
    *this = fromARGBf(get_af(), get_rf(), get_gf(), v);
    return v;
}

} // namespace util

/*
 * Three-way comparisons and byte-wise text edits. The UTF-8 helpers find character borders by
 * skipping continuation bytes, without checking that the sequences are valid.
 */
#include "platform/runtime/Compare.h"

#include <cmath>

namespace platform::runtime {

int Compare::numbers(double a, double b)
{
    bool an = std::isnan(a);
    bool bn = std::isnan(b);
    // NaN is settled first because both < and > are false for it; it would otherwise tie with
    // every number and break the ordering a sort needs.
    if (an || bn) return an == bn ? 0 : (an ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int Compare::strings(std::string_view a, std::string_view b)
{
    int c = a.compare(b); // char_traits<char>::compare works on unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Compare::stringsIgnoreCase(std::string_view a, std::string_view b)
{
    return strings(toLowerAscii(a), toLowerAscii(b));
}

std::string Compare::toLowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Compare::replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty pattern is found at pos itself and would never move pos forward, so the loop below
    // would not end.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        // The search resumes after the match in the source text: replacing "aa" in "aaa" with "b"
        // gives "ba".
        pos = hit + from.size();
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

namespace {
bool isContinuation(char c)
{
    // Continuation bytes have the top bits 10, that is 0x80 to 0xBF.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
} // namespace

std::string Compare::prefixChars(std::string_view text, size_t count)
{
    size_t i = 0;
    size_t chars = 0;
    while (i < text.size() && chars < count) {
        // The first byte is taken whatever it is, so each round moves forward.
        ++i;
        while (i < text.size() && isContinuation(text[i])) ++i;
        ++chars;
    }
    return std::string(text.substr(0, i));
}

size_t Compare::lengthChars(std::string_view text)
{
    size_t chars = 0;
    for (char c : text)
        if (!isContinuation(c)) ++chars;
    return chars;
}

} // namespace platform::runtime

/*
 * Turns a typing pattern into an ordered list of ranges, each marked allow or exclude, and tests
 * characters against that list. The constructor fills it once and allows() only reads it.
 */
#include "platform/text/CharacterRestriction.h"

#include "platform/text/Utf8.h"

namespace platform::text {

CharacterRestriction::CharacterRestriction(const std::string& pattern) : _pattern(pattern)
{
    std::u32string p = Utf8::decode(pattern);
    bool exclude = false;
    bool any = false;
    for (size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        if (c == U'^') {
            exclude = !exclude;
            if (!any) _startsWithExclusion = exclude;
            continue;
        }
        if (c == U'\\' && i + 1 < p.size()) c = p[++i];
        char32_t last = c;
        if (i + 2 < p.size() && p[i + 1] == U'-') {
            last = p[i + 2];
            if (last == U'\\' && i + 3 < p.size()) {
                last = p[i + 3];
                ++i;
            }
            i += 2;
            // A reversed range is swapped rather than dropped: "9-0" is stored as 0 to 9.
            if (last < c) std::swap(c, last);
        }
        _ranges.push_back({c, last, exclude});
        any = true;
    }
}

bool CharacterRestriction::allows(char32_t c) const
{
    // A pattern that begins with "^" starts from "everything allowed"; otherwise from "nothing allowed".
    bool allowed = _startsWithExclusion;
    // The last matching range wins: with "A-Z^Q", Q is allowed by A-Z and then refused.
    for (const auto& r : _ranges) {
        if (c >= r.first && c <= r.last) allowed = !r.exclude;
    }
    return allowed;
}

} // namespace platform::text

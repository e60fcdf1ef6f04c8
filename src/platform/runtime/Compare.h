#pragma once
// Orderings and small text operations shared by the program's sorts and labels. Comparators answer -1, 0 or 1;
// sorts are stable everywhere, so equal items keep their order.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runtime {

class Compare {
public:
    // By value (-0 equals 0; NaN sorts after every number and equals itself, so sorting stays well defined).
    static int numbers(double a, double b);
    // Byte by byte (character codes for ASCII); a prefix sorts first.
    static int strings(std::string_view a, std::string_view b);
    // The same after ASCII lower-casing.
    static int stringsIgnoreCase(std::string_view a, std::string_view b);

    // Stable sort with a -1/0/1 comparator.
    template <typename T, typename Cmp> static void stableSort(std::vector<T>& items, Cmp compare)
    {
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return compare(a, b) < 0; });
    }

    // ASCII letters lower-cased; other bytes unchanged.
    static std::string toLowerAscii(std::string_view text);
    // Every occurrence of `from` (non-empty) replaced, left to right, without rescanning the replacement.
    static std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
    // The first `count` characters (UTF-8 code points, never a cut through one); the whole text when shorter.
    static std::string prefixChars(std::string_view text, size_t count);
    // Characters (UTF-8 code points) in the text.
    static size_t lengthChars(std::string_view text);
};

} // namespace platform::runtime

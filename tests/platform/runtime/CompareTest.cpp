/*
 * Checks three-way comparison, stable sorting and text helpers. The comparisons return -1, 0 or 1,
 * and the sort takes such a function instead of a less-than predicate. Text is handled as UTF-8
 * bytes with case changes limited to ASCII, but prefix and length count whole characters.
 */
#include "platform/runtime/Compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using platform::runtime::Compare;

TEST(CompareTest, NumbersAndStrings)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Compare::numbers(1, 2), -1);
    EXPECT_EQ(Compare::numbers(2, 1), 1);
    EXPECT_EQ(Compare::numbers(-0.0, 0.0), 0);
    // NaN is placed after the numbers and equal to itself. The operators < and == are false
    // whenever NaN takes part, which would leave a sort without a consistent order.
    EXPECT_EQ(Compare::numbers(NaN, 1), 1);
    EXPECT_EQ(Compare::numbers(1, NaN), -1);
    EXPECT_EQ(Compare::numbers(NaN, NaN), 0);

    struct Case {
        const char* a;
        const char* b;
        int sensitive;
        int insensitive;
    };
    const Case cases[] =
        {
            {"abc", "abd", -1, -1},  {"ab", "abc", -1, -1},   {"abc", "ab", 1, 1}, {"B", "a", -1, 1},
            {"a", "B", 1, -1},       {"Same", "same", -1, 0}, {"", "", 0, 0},      {"", "a", -1, -1},
            {"\xC3\xA9", "z", 1, 1}, // bytes: a non-ASCII letter sorts after ASCII
        };
    // "B" is byte 66 and "a" 97, so B comes first, but with case ignored b follows a. The lead
    // byte 0xC3 is 195 and beats z at 122 only when bytes are read as unsigned.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Compare::strings(c.a, c.b), c.sensitive);
        EXPECT_EQ(Compare::stringsIgnoreCase(c.a, c.b), c.insensitive);
    }
}

TEST(CompareTest, StableSortKeepsEqualItemsInOrder)
{
    std::vector<std::pair<int, std::string>> levels = {{2, "b1"}, {1, "a1"}, {2, "b2"}, {0, "z"}, {1, "a2"}, {2, "b3"}};
    Compare::stableSort(levels, [](const auto& x, const auto& y) { return Compare::numbers(x.first, y.first); });
    std::vector<std::string> names;
    for (auto& l : levels) names.push_back(l.second);
    EXPECT_EQ(names, (std::vector<std::string>{"z", "a1", "a2", "b1", "b2", "b3"}));

    std::vector<std::string> sounds = {"beta", "Alpha", "alpha", "Beta"};
    Compare::stableSort(sounds, [](const auto& x, const auto& y) { return Compare::stringsIgnoreCase(x, y); });
    // Names that differ only in case compare as equal, so Alpha stays before alpha and beta before
    // Beta, as in the input.
    EXPECT_EQ(sounds, (std::vector<std::string>{"Alpha", "alpha", "beta", "Beta"}));
}

TEST(CompareTest, TextHelpers)
{
    EXPECT_EQ(Compare::toLowerAscii("MiXeD \xC3\x89"), "mixed \xC3\x89");
    EXPECT_EQ(Compare::replaceAll("logic::triggers::Keyboard", "::", "."), "logic.triggers.Keyboard");
    // Replaced text is not searched again, or this call would never finish. An empty search text,
    // as in the next line, changes nothing.
    EXPECT_EQ(Compare::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(Compare::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Compare::replaceAll("", "a", "b"), "");

    struct Case {
        const char* text;
        size_t count;
        const char* prefix;
    };
    const Case cases[] = {
        {"A long level name", 12, "A long level"},    {"short", 12, "short"}, {"caf\xC3\xA9s", 4, "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"}, {"abc", 0, ""},
    };
    // The accented letter takes two bytes and the emoji four, yet each counts as one, so a cut
    // never splits a character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Compare::prefixChars(c.text, c.count), c.prefix);
    }
    EXPECT_EQ(Compare::lengthChars("caf\xC3\xA9"), 4u);
}

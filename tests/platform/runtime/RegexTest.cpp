/*
 * Exercises pattern matching: where a match starts, what its groups hold, searching from an
 * offset, and how a bad pattern behaves. A match is an optional result whose group 0 is the whole
 * matched text.
 */
#include "platform/runtime/Regex.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using platform::runtime::Regex;

TEST(RegexTest, NumberSuffixPatternFindsTheLeftmostGreedyMatch)
{
    Regex suffix("-(\\d+)");
    ASSERT_TRUE(suffix.isValid());
    struct Case {
        const char* subject;
        bool found;
        size_t start;
        const char* digits;
    };
    // The search takes the first place that fits and then as many digits as it can: "a-12-3" gives
    // "12" at 1.
    const Case cases[] = {
        {"Box-9", true, 3, "9"},  {"Box-09", true, 3, "09"},      {"Room1-1", true, 5, "1"},
        {"Gun-3a", true, 3, "3"}, {"a-12-3", true, 1, "12"},      {"Box", false, 0, ""},
        {"Box-", false, 0, ""},   {"Box-\xD9\xA3", false, 0, ""}, // a non-ASCII digit is not \d
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject);
        auto m = suffix.match(c.subject);
        ASSERT_EQ(m.has_value(), c.found);
        if (!m) continue;
        EXPECT_EQ(m->start(), c.start);
        EXPECT_EQ(m->groups[1], c.digits);
        EXPECT_EQ(m->groups[0], std::string("-") + c.digits);
    }
    // Searching on from an offset finds later occurrences.
    auto second = suffix.match("a-1-22", 2);
    // Offset 2 lies past the first dash, so "-1" is skipped and "-22" is found.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->groups[1], "22");
    // An offset beyond the end is simply no match.
    EXPECT_FALSE(suffix.match("a-1", 99));
}

TEST(RegexTest, OptionalGroupsAndInvalidPatterns)
{
    Regex optional("a(b)?c");
    auto m = optional.match("xac");
    ASSERT_TRUE(m);
    // The start tells a group that took no part from one that matched empty text, as both read as
    // "".
    EXPECT_EQ(m->starts[1], std::string::npos);
    EXPECT_EQ(m->groups[1], "");

    testsupport::LogCapture logs;
    Regex broken("(unclosed");
    EXPECT_FALSE(broken.isValid());
    // An invalid pattern can still be used, but matches nothing, not even its own text.
    EXPECT_FALSE(broken.match("(unclosed"));
    EXPECT_TRUE(logs.contains("invalid regular expression"));

    Regex moved = std::move(optional);
    EXPECT_TRUE(moved.match("abc"));
}

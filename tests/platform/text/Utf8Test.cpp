/*
 * Checks UTF-8 decoding, encoding and byte offsets against byte sequences written out by hand.
 * Malformed input is expected to give one U+FFFD per bad byte.
 */
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

using platform::text::Utf8;

TEST(Utf8, DecodesValidTextAndReplacesMalformedBytesOneAtATime)
{
    const struct {
        const char* name;
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"ascii", "abc", U"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"lone continuation",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"cut sequence at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead",
         "\xFF"
         "a",
         U"\uFFFDa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8::decode(c.bytes), c.chars);
    }
    EXPECT_EQ(Utf8::encode(U"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A surrogate has no UTF-8 form, so the bytes of U+FFFD come out.
    EXPECT_EQ(Utf8::encode(char32_t(0xD800)), "\xEF\xBF\xBD");
    // The first character takes two bytes, so character 1 starts at byte 2. The literal is split
    // because "ab" would otherwise extend the hex escape.
    EXPECT_EQ(Utf8::byteOffset("\xC3\xA9"
                               "ab",
                               1),
              2u);
    // An index past the end gives the length.
    EXPECT_EQ(Utf8::byteOffset("ab", 9), 2u);
}

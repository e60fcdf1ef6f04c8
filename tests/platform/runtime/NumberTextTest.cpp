// Numbers to text and text to numbers, with the exact rules every log line and joined text relies on.
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/NumberParse.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using platform::runtime::NumberFormat;
using platform::runtime::NumberParse;

namespace {
// NaN is unequal to everything, itself included, so it can be looked for only with std::isnan or
// through its printed form.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
} // namespace

TEST(NumberFormatTest, DoublesUseFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen digits hide the rounding error of 0.1 + 0.2, which is stored slightly above 0.3. The
    // plain form lasts as long as 15 digits can hold the whole part: 999999999999999 is written
    // out, 1e15 is not. At the small end 0.0001 is plain and 0.00001 is not. The exponent has a
    // sign and at least two digits.
    const Case cases[] = {
        {1.0, "1"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {1e14, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1e100, "1e+100"},
        {16777215.0, "16777215"},
        {-2147483648.0, "-2147483648"},
        {0.0, "0"},
        {-0.0, "0"},
        {NaN, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
        {5e-324, "4.94065645841247e-324"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberFormat::format(c.value), c.text);
    }
    EXPECT_EQ(NumberFormat::format(42), "42");
    EXPECT_EQ(NumberFormat::format(INT_MIN), "-2147483648");
    EXPECT_EQ(NumberFormat::format(true), "true");
    EXPECT_EQ(NumberFormat::format(false), "false");
}

TEST(NumberFormatTest, HexIsUpperCaseWithoutLeadingZeros)
{
    struct Case {
        uint32_t value;
        int digits;
        const char* text;
    };
    // The digit count is a minimum, not a width to cut to: 0xFF with 6 is filled up to "0000FF",
    // while 0x12345678 with 6 keeps all eight digits.
    const Case cases[] = {
        {0x00FFFFFF, 0, "FFFFFF"}, {0, 0, "0"},      {0xFF00FF00, 0, "FF00FF00"}, {0xABCDEF, 0, "ABCDEF"},
        {0xFF, 6, "0000FF"},       {0, 6, "000000"}, {0x12345678, 6, "12345678"}, {0xFFFFFFFF, 0, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A count of 0 in the table stands for calling hex without the second argument.
        EXPECT_EQ(c.digits ? NumberFormat::hex(c.value, c.digits) : NumberFormat::hex(c.value), c.text);
    }
}

TEST(NumberFormatTest, WholePartAndRoundingSaturateInsteadOfOverflowing)
{
    struct Case {
        double value;
        int whole;
        int rounded;
    };
    // The whole part is cut towards zero, but rounding sends halves upwards: 2.5 gives 3, -2.5
    // gives -2 and -0.5 gives 0. Anything outside the int range, infinities included, takes the
    // nearest limit, and NaN gives 0.
    const Case cases[] = {
        {2.7, 2, 3},
        {-2.7, -2, -3},
        {2.5, 2, 3},
        {-2.5, -2, -2},
        {0.49999, 0, 0},
        {-0.5, 0, 0},
        {1e10, INT_MAX, INT_MAX},
        {-1e10, INT_MIN, INT_MIN},
        {2147483647.9, INT_MAX, INT_MAX},
        {-2147483648.9, INT_MIN, INT_MIN},
        {INF, INT_MAX, INT_MAX},
        {-INF, INT_MIN, INT_MIN},
        {NaN, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NumberFormat::format(c.value));
        EXPECT_EQ(NumberFormat::toInt(c.value), c.whole);
        EXPECT_EQ(NumberFormat::roundToInt(c.value), c.rounded);
    }
}

TEST(NumberParseTest, IntegersAreHexOrLenientDecimal)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The two forms treat large values differently. Hex is taken as 32 bits, so 0xFFFFFFFF is -1,
    // while decimal clamps to the int limits. The hex prefix counts only at the very start: after
    // a space or a minus sign the decimal reader takes the 0 and stops at the x. Trailing text is
    // ignored once there is a digit, and without any digit there is no value.
    const Case cases[] = {
        {"42", 42},
        {"0x2A", 42},
        {"0X2a", 42},
        {"0xFFFFFFFF", -1},
        {"0x7fffffff", INT_MAX},
        {"0x", std::nullopt},
        {"0xg", std::nullopt},
        {"0x1g", 1},
        {"  12", 12},
        {"\t-7 apples", -7},
        {"+5", 5},
        {"12abc", 12},
        {"3.9", 3},
        {"-0", 0},
        {"-0x10", 0}, // not "0x" at the start: decimal "-0" then stop
        {" 0x10", 0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"  ", std::nullopt},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(NumberParse::parseInt(c.text), c.value);
    }
    EXPECT_EQ(NumberParse::parseIntOr("abc"), 0);
    // The fallback is 0 unless the caller gives one, so pass another value where a real 0 must be
    // told from unreadable text.
    EXPECT_EQ(NumberParse::parseIntOr("abc", -1), -1);
}

TEST(NumberParseTest, TypedColoursTakeTheLongestHexRun)
{
    struct Case {
        const char* text;
        uint32_t value;
    };
    // Reading stops at the first character that is not a hex digit, and no digits give 0. A minus
    // sign negates modulo 2 to the 32nd, so "-FF" is 0 - 0xFF = 0xFFFFFF01. Longer runs keep their
    // low 32 bits: "123456789" loses its leading 1 and gives 0x23456789.
    const Case cases[] = {
        {"FF8800", 0xFF8800},
        {"ff8800", 0xFF8800},
        {"  abc", 0xABC},
        {"12zz", 0x12},
        {"zz12", 0},
        {"", 0},
        {"-1", 0xFFFFFFFF},
        {"-FF", 0xFFFFFF01},
        {"+10", 0x10},
        {"0xFF", 0xFF},
        {"123456789", 0x23456789},
        {"FFFFFFFFFF", 0xFFFFFFFF},
        {"0x", 0},
        {"g", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(NumberParse::parseHexColor(c.text), c.value);
    }
}

TEST(NumberParseTest, TypedDecimals)
{
    struct Case {
        const char* text;
        double value; // NaN: no value
    };
    // Only an optional minus, digits and one point are read. An exponent is not, so "1e5" stops at
    // the e and gives 1, and "1.2.3" stops at its second point. Leading spaces and a plus sign are
    // not skipped but leave no value.
    const Case cases[] = {
        {"12", 12},     {"-3.5", -3.5}, {"0.25xyz", 0.25}, {".5", 0.5}, {"5.", 5},
        {"1.2.3", 1.2}, {"-", NaN},     {".", NaN},        {"", NaN},   {"abc", NaN},
        {" 1", NaN},    {"+1", NaN},    {"--1", NaN},      {"1e5", 1},  {"-0.0", -0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double v = NumberParse::parseDecimal(c.text);
        // NaN needs its own branch because EXPECT_EQ on two NaNs fails.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << v;
        else
            EXPECT_EQ(v, c.value);
    }
}

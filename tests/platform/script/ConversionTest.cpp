/*
 * Pins down how script numbers become text and 32-bit integers, and how text is read back into
 * numbers. The tests walk tables of inputs and expected results, with a trace that names the
 * failing row. The conversions are called on the class itself, without an object, and no row
 * depends on another.
 */
#include "platform/script/Conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using platform::script::Conversion;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();
constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();

TEST(Conversion, FloatToText)
{
    struct Case {
        double value;
        const char* text;
    };
    // Text carries at most 15 significant digits, so 1/3 ends after fifteen 3s. 0.0001 and
    // 123456789012345 stay plain, while 0.00001 and 1e15 switch to exponent form. Negative zero
    // loses its sign.
    const std::vector<Case> cases = {
        {1.0, "1"},
        {1.0 / 3, "0.333333333333333"},
        {0.00001, "1e-05"},
        {1e15, "1e+15"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {123456789012345.0, "123456789012345"},
        {NaN, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
        {-0.0, "0"},
        {0.0001, "0.0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Conversion::floatToText(c.value), c.text);
    }
}

TEST(Conversion, FloatToIntTruncatesAndSaturates)
{
    struct Case {
        double value;
        int32_t expected;
    };
    // Fractions are cut toward zero, so -2147483647.5 gives -2147483647 and not the minimum.
    // Values out of range clamp to the nearer limit, where a plain C++ cast would be undefined
    // behaviour.
    const std::vector<Case> cases = {
        {2.9, 2},
        {-2.9, -2},
        {0.5, 0},
        {-0.0, 0},
        {NaN, 0},
        {INF, INT_MAX32},
        {-INF, INT_MIN32},
        {2147483647.9, INT_MAX32},
        {2147483648.0, INT_MAX32},
        {-2147483648.0, INT_MIN32},
        {-2147483649.5, INT_MIN32},
        {-2147483647.5, -2147483647},
        {1e300, INT_MAX32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Conversion::floatToInt(c.value), c.expected);
    }
}

TEST(Conversion, ParseIntTakesTheLeadingInteger)
{
    struct Case {
        const char* text;
        std::optional<int32_t> expected;
    };
    // Decimal text clamps at the int limits, unlike hexadecimal. An empty optional means no digits
    // were found, which keeps "abc" distinct from a real 0.
    const std::vector<Case> cases = {
        {"42", 42},
        {"  42abc", 42},
        {"-17", -17},
        {"+5", 5},
        {"0x2A", 42},
        {"0XfF", 255},
        {"0xFFFFFFFF", -1},
        {"0x1FFFFFFFF", -1}, // hexadecimal keeps its low 32 bits
        {"0x", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" - 5", std::nullopt},
        {"1.9", 1},
        {"2147483647", INT_MAX32},
        {"2147483648", INT_MAX32},
        {"99999999999999999999", INT_MAX32},
        {"-2147483648", INT_MIN32},
        {"-99999999999999999999", INT_MIN32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Conversion::parseInt(c.text), c.expected);
    }
}

TEST(Conversion, ParseFloatTakesTheLeadingNumber)
{
    struct Case {
        const char* text;
        double expected; // NaN: none
    };
    // An exponent without digits is dropped, so "1e" reads as 1. Overflow gives infinity and
    // underflow gives 0.
    const std::vector<Case> cases = {
        {"1.5", 1.5},      {"  -2.25x", -2.25}, {"+3", 3}, {"1e3", 1000},  {"1e", 1},
        {"1.5e-2", 0.015}, {".5", 0.5},         {"5.", 5}, {"1e999", INF}, {"-1e999", -INF},
        {"1e-999", 0},     {"abc", NaN},        {"", NaN}, {".", NaN},     {"-", NaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = Conversion::parseFloat(c.text);
        // NaN is unequal to itself, so a comparison could not confirm it.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_DOUBLE_EQ(value, c.expected);
    }
}

} // namespace

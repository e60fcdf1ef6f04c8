/*
 * Checks which formula texts the parser accepts, the exact errors for those it refuses, and the
 * limits that keep parsing and running bounded. The first tests only parse, through a helper that
 * turns an error into its message. The later ones execute generated formulas to reach the step
 * limit, the size limit of a single text and the total text budget of a run. Those last tests
 * reuse one runner to show which state survives a failure and which counts restart.
 */
#include "platform/script/Parser.h"

#include "FormulaRunner.h"
#include "platform/runtime/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the parser's message, or an empty string when the text is accepted. Only the layer's own
// error type is caught, so another exception escapes and fails the calling test.
std::string parseError(const std::string& text)
{
    try {
        platform::script::Parser().parseString(text);
    } catch (const platform::runtime::Error& e) {
        return e.what();
    }
    return "";
}

// Builds the long chains for the limit tests; a count of 0 gives an empty string.
std::string repeat(const std::string& part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += part;
    return text;
}

TEST(Parser, RejectsTextThatDoesNotParse)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions count from 1 and name the start of the offending token; an unterminated string or
    // comment is reported where it opens. In A ++ the first + is a valid operator, so the second
    // one at 4 is refused. Literals are stricter than the text conversions: 12abc and 1e are
    // invalid here, though parseInt and parseFloat would read their leading part.
    const std::vector<Case> cases = {
        {"1 +", "Unexpected end of formula"},
        {"(1 + 2", "Unexpected end of formula"},
        {"1 + )", "Unexpected ')' at character 5"},
        {"1 2", "Unexpected number at character 3"},
        {"A 'x'", "Unexpected string at character 3"},
        {"A B", "Unexpected 'B' at character 3"},
        {"A ++", "Unexpected '+' at character 4"},
        {"else 1", "Unexpected 'else' at character 1"},
        {"1 + var x", "Unexpected 'var' at character 5"},
        {"var 5 = 1", "Unexpected number at character 5"},
        {"var if = 1", "Unexpected 'if' at character 5"},
        {"Math.", "Unexpected end of formula"},
        {"Math.sin(1,)", "Unexpected ')' at character 12"},
        {"if A then 1", "Unexpected 'A' at character 4"},
        {"A ? 1", "Unexpected end of formula"},
        {"for (i in 0...3) i", "'for' is not supported in formulas at character 1"},
        {"while (true) 1", "'while' is not supported in formulas at character 1"},
        {"do 1 while (true)", "'do' is not supported in formulas at character 1"},
        {"function f() return 1", "'function' is not supported in formulas at character 1"},
        {"1 + new Foo()", "'new' is not supported in formulas at character 5"},
        {"throw 'x'", "'throw' is not supported in formulas at character 1"},
        {"try 1 catch (e) 2", "'try' is not supported in formulas at character 1"},
        {"switch (A) { case 1: 2 }", "'switch' is not supported in formulas at character 1"},
        {"return 1", "'return' is not supported in formulas at character 1"},
        {"[1, 2]", "Arrays are not supported at character 1"},
        {"A[0]", "Arrays are not supported at character 2"},
        {"{a: 1}", "Unexpected ':' at character 3"},
        {"1 = 2", "Invalid assignment target at character 3"},
        {"Math.PI = 3", "Invalid assignment target at character 9"},
        {"'abc", "Unterminated string at character 1"},
        {"'a\\q'", "Invalid escape sequence '\\q' at character 3"},
        {"'\\x4'", "Invalid escape sequence at character 2"},
        {"0x", "Missing hexadecimal digits at character 1"},
        {"0x123456789", "Hexadecimal number too large at character 1"},
        {"0x1G", "Invalid number at character 1"},
        {"12abc", "Invalid number at character 1"},
        {"1e", "Invalid number at character 1"},
        {"A # B", "Unexpected character '#' at character 3"},
        {"A @", "Unexpected character '@' at character 3"},
        {"A \x01", "Unexpected character code 1 at character 3"},
        {"/* open", "Unclosed comment at character 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseError(c.text), c.message);
    }
}

TEST(Parser, AcceptsWhatTheLanguageOffers)
{
    // Nothing is executed, so names need not exist: x += 1 parses, although running it without an
    // x would raise.
    for (const char* text : {"A", "-A", "!true", "~A", "Math.sin(A)", "Std.int(Math.max(A, B))", "x = 1", "x += 1",
                             "{ var x = 1; x }", "if (A > 0) 1 else 2", "A > 0 ? 1 : 2", "'a' + \"b\"", "0xff", "1.5e3",
                             "null", "{ }", "A;", "if (true) { 1 } else { 2 }"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseError(text), "");
    }
}

TEST(Parser, LimitsTextLengthAndNesting)
{
    using platform::script::Parser;
    const int limit = Parser::MAX_DEPTH;

    // One digit padded with spaces reaches the length limit without any nesting, so the two limits
    // are tested apart. The limit itself is still accepted; one character more is not.
    std::string longest(Parser::MAX_TEXT_LENGTH, ' ');
    longest[0] = '1';
    EXPECT_EQ(parseError(longest), "");
    EXPECT_EQ(parseError(longest + " "), "Formula too long: 8193 characters, at most 8192");

    struct Case {
        std::string name;
        std::string text;
        bool accepted;
    };
    // Left chains count as nesting too, since 1+1+1 is a tree that grows one level with every
    // operator. The 5000 open parentheses must hit the depth limit before the parser notices the
    // missing ends. The fixed-size texts stay below 8192 characters, as the length error would
    // otherwise come first.
    const std::vector<Case> cases = {
        {"parentheses, modest", repeat("(", 50) + "1" + repeat(")", 50), true},
        {"parentheses, deep", repeat("(", limit + 1) + "1" + repeat(")", limit + 1), false},
        {"parentheses, unclosed", repeat("(", 5000), false},
        {"unary chain", repeat("-", limit + 1) + "1", false},
        {"not chain", repeat("!", 4000) + "true", false},
        {"blocks", repeat("{", limit + 1) + "1" + repeat("}", limit + 1), false},
        {"left chain, modest", "1" + repeat("+1", 150), true},
        {"left chain, long", "1" + repeat("+1", 2000), false},
        {"right chain of assignments", repeat("x=", 2000) + "1", false},
        {"nested conditionals", repeat("true?", 1000) + "1" + repeat(":1", 1000), false},
        {"nested calls", repeat("Math.abs(", 500) + "1" + repeat(")", 500), false},
        {"field chain", "Math" + repeat(".x", 2000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = parseError(c.text);
        if (c.accepted) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find("Formula nested too deeply"), std::string::npos) << error;
        }
    }
}

TEST(Parser, StepLimitStopsALongRun)
{
    // 1 + 1 + ... with 150 terms takes about 300 steps.
    std::string formula = "1" + repeat("+1", 149);
    scripttest::FormulaRunner runner;
    EXPECT_EQ(runner.run(formula).asInt(), 150);
    // The limit stays set on this interpreter, so the short formula at the end also runs under it
    // and passes only because counting restarted.
    runner.interp.setStepLimit(100);
    EXPECT_EQ(runner.errorOf(formula), "Formula ran too long: more than 100 steps");
    // The count starts again with every run.
    EXPECT_EQ(runner.run("A + 1", 1).asInt(), 2);
}

TEST(Parser, LongestFormulasRunWithinTheDefaultLimits)
{
    // The biggest tree the parser builds: statements of the deepest accepted chains up to the length limit.
    std::string statement = "x = 1" + repeat("+1", 90) + ";";
    std::string formula;
    while (formula.size() + statement.size() <= platform::script::Parser::MAX_TEXT_LENGTH) formula += statement;
    scripttest::FormulaRunner runner;
    EXPECT_EQ(runner.run(formula).toText(), "91");
}

TEST(Parser, GrowingTextStopsAtTheTextLimit)
{
    // Doubling a text 21 times would make 2 MiB.
    std::string formula = "s = 'x';" + repeat("s = s + s;", 21);
    scripttest::FormulaRunner runner;
    EXPECT_EQ(runner.errorOf(formula), "Text too long: more than 1048576 bytes");
    // A persistent text that grows a little on every run fails the same way, never grows without bound.
    runner.run("t = '" + std::string(1000, 'y') + "'");
    std::string error;
    // From 1000 bytes, ten doublings give 1024000 and the eleventh exceeds the limit. The bound of
    // 20 only keeps the loop finite should no error come.
    for (int i = 0; i < 20 && error.empty(); ++i) error = runner.errorOf("t = t + t");
    EXPECT_EQ(error, "Text too long: more than 1048576 bytes");
}

TEST(Parser, CopyingLargeTextsStopsAtTheRunBudget)
{
    // A 512 KiB text copied 40 times would build 20 MiB in a few hundred steps.
    std::string formula = "s = 'x';" + repeat("s = s + s;", 19) + repeat("t = s + '';", 40);
    scripttest::FormulaRunner runner;
    EXPECT_EQ(runner.errorOf(formula), "Formula built too much text: more than 16777216 bytes");
    // The budget is per run: the texts kept from that run are fine to use in the next.
    runner.run("t = s + 1");
    // One character more than 512 KiB: s was kept from the failed run, and the number 1 was
    // appended as text.
    EXPECT_EQ(runner.interp.variables()["t"].asString().size(), (1u << 19) + 1);
}

} // namespace

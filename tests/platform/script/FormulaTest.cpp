/*
 * Fixes the behaviour of the formula language from text to result: operators, number kinds,
 * scopes, library functions, errors and the final conversion to an int. Most tests feed tables of
 * formulas through FormulaRunner, which parses the text, renews the preset variables and executes
 * the program on its own interpreter. Tables use a new runner per row so that assignments cannot
 * leak between rows, while the persistence test keeps one runner on purpose. The try wrappers are
 * tested on a bare interpreter, where failures come back as values instead of exceptions.
 */
#include "FormulaRunner.h"
#include "platform/runtime/Error.h"
#include "platform/script/Conversion.h"
#include "platform/script/Interp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using platform::script::Value;
using Kind = platform::script::Value::Kind;

namespace {

// One formula with its inputs and expected result. The kind is checked beside the text because the
// text alone is ambiguous: Int 2 and Float 2 both print as "2".
struct ValueCase {
    const char* formula;
    int a;
    int b;
    Kind kind;
    const char* text; // the value's text form
};

// Runs a table of formulas and compares kind and text. An exception is recorded as a failure of
// its own row and the loop goes on, so one broken formula does not hide the results of the later
// ones.
void expectValues(const std::vector<ValueCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        // Variables assigned at top level outlive a run, so a shared runner would let x from one
        // row reach the next.
        scripttest::FormulaRunner runner;
        Value value;
        try {
            value = runner.run(c.formula, c.a, c.b);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "raised " << e.what();
            continue;
        }
        // Comparing names instead of enum values makes a failure message readable. The std::string
        // on one side forces a comparison of characters, not of pointers.
        EXPECT_EQ(Value::kindName(value.kind()), std::string(Value::kindName(c.kind)));
        EXPECT_EQ(value.toText(), c.text);
    }
}

// Several levels differ from C++, so C++ habits mislead here. The bitwise operators bind tighter
// than comparisons: 6 & 3 == 2 is (6 & 3) == 2, which is true.
TEST(Formula, PrecedenceAndAssociativity)
{
    // The bitwise operators share one level and group from the left: 1 | 2 ^ 3 is (1 | 2) ^ 3 = 0,
    // where C++ would give 1. Shifts bind looser than +, so 1 << 2 + 1 is 1 << 3 = 8. The
    // operators * and % are equals, so 20 % 7 * 2 is 6 * 2 = 12.
    expectValues({
        {"A * 2 + B", 3, 4, Kind::Int, "10"},
        {"1 + 2 * 3", 0, 0, Kind::Int, "7"},
        {"(1 + 2) * 3", 0, 0, Kind::Int, "9"},
        {"10 - 4 - 3", 0, 0, Kind::Int, "3"},
        {"2 * 3 % 4", 0, 0, Kind::Int, "2"},
        {"20 % 7 * 2", 0, 0, Kind::Int, "12"},
        {"1 + 2 << 1", 0, 0, Kind::Int, "6"},
        {"1 << 2 + 1", 0, 0, Kind::Int, "8"},
        {"6 & 3 == 2", 0, 0, Kind::Bool, "true"},
        {"5 & 1 | 2", 0, 0, Kind::Int, "3"},
        {"1 | 2 ^ 3", 0, 0, Kind::Int, "0"},
        {"A == B || A > B && false", 5, 5, Kind::Bool, "true"},
        {"!(A < B)", 1, 2, Kind::Bool, "false"},
        {"-A * -B", 3, 4, Kind::Int, "12"},
        {"-2 * 3", 0, 0, Kind::Int, "-6"},
        {"A > B ? 1 : 0", 5, 2, Kind::Int, "1"},
        {"A > B ? 1 : B > 3 ? 2 : 3", 1, 4, Kind::Int, "2"},
        {"a + b", 2, 3, Kind::Int, "5"},
        {"A /* first */ + B // the rest", 2, 3, Kind::Int, "5"},
    });
}

// Int results of +, - and * keep their low 32 bits: 100000 * 100000 is 10000000000, and taking
// away 2 * 4294967296 leaves 1410065408. Division gives a Float even when it comes out even, so 6
// / 3 is Float 2 and a zero divisor gives an infinity or NaN.
TEST(Formula, IntArithmeticWrapsAndDivisionGivesFloat)
{
    // The literal 2147483648 does not fit an Int and becomes a Float, yet with a minus sign before
    // it the result must be the Int minimum. That minimum % -1 has to give 0, although the same
    // expression overflows in C++. Shift counts use their low five bits, so 1 << 33 shifts by 1.
    // The >>> operator fills with zeros, so -1 >>> 28 leaves the top four bits, 15.
    expectValues({
        {"2147483647 + 1", 0, 0, Kind::Int, "-2147483648"},
        {"-2147483648 - 1", 0, 0, Kind::Int, "2147483647"},
        {"-2147483648", 0, 0, Kind::Int, "-2147483648"},
        {"-(-2147483648)", 0, 0, Kind::Int, "-2147483648"},
        {"65536 * 65536", 0, 0, Kind::Int, "0"},
        {"A * B", 100000, 100000, Kind::Int, "1410065408"},
        {"2147483648", 0, 0, Kind::Float, "2147483648"},
        {"7 / 2", 0, 0, Kind::Float, "3.5"},
        {"6 / 3", 0, 0, Kind::Float, "2"},
        {"A / 0", 1, 0, Kind::Float, "Infinity"},
        {"-A / 0", 1, 0, Kind::Float, "-Infinity"},
        {"0 / 0", 0, 0, Kind::Float, "NaN"},
        {"7 % 3", 0, 0, Kind::Int, "1"},
        {"-7 % 3", 0, 0, Kind::Int, "-1"},
        {"-2147483648 % -1", 0, 0, Kind::Int, "0"},
        {"7.5 % 2", 0, 0, Kind::Float, "1.5"},
        {"5 % 0.0", 0, 0, Kind::Float, "NaN"},
        {"1 + 0.5", 0, 0, Kind::Float, "1.5"},
        {"0.1 + 0.2", 0, 0, Kind::Float, "0.3"},
        {"~0", 0, 0, Kind::Int, "-1"},
        {"-1 >>> 28", 0, 0, Kind::Int, "15"},
        {"-16 >> 2", 0, 0, Kind::Int, "-4"},
        {"1 << 33", 0, 0, Kind::Int, "2"},
        {"1 << 31", 0, 0, Kind::Int, "-2147483648"},
        {"0x10 + 1", 0, 0, Kind::Int, "17"},
        {"0xFFFFFFFF", 0, 0, Kind::Int, "-1"},
        {"0X7fffffff", 0, 0, Kind::Int, "2147483647"},
        {"1e3", 0, 0, Kind::Float, "1000"},
        {"1.5e-3", 0, 0, Kind::Float, "0.0015"},
        {".5 + 1.", 0, 0, Kind::Float, "1.5"},
        {"1e400", 0, 0, Kind::Float, "Infinity"},
    });
}

// With a String on either side, + joins texts, and it still groups from the left: 1 + 2 + 'a' adds
// first and gives "3a", while 'a' + 1 + 2 gives "a12".
TEST(Formula, TextsBoolsAndComparisons)
{
    expectValues({
        {"'a' + 1", 0, 0, Kind::String, "a1"},
        {"1 + \"a\"", 0, 0, Kind::String, "1a"},
        {"'a' + 1 + 2", 0, 0, Kind::String, "a12"},
        {"1 + 2 + 'a'", 0, 0, Kind::String, "3a"},
        {"'x' + 1.5 + null + true", 0, 0, Kind::String, "x1.5nulltrue"},
        {"'q' + 1 / 3", 0, 0, Kind::String, "q0.333333333333333"},
        {"'v' + 0.00001 + ' ' + 1e15", 0, 0, Kind::String, "v1e-05 1e+15"},
        {"'it\\'s \\x41\\u00e9'", 0, 0, Kind::String, "it's A\xC3\xA9"},
        {"\"12\" + A", 3, 0, Kind::String, "123"},
        {"A > B", 2, 1, Kind::Bool, "true"},
        {"A <= B", 2, 2, Kind::Bool, "true"},
        {"'abc' < 'abd'", 0, 0, Kind::Bool, "true"},
        {"1 == 1.0", 0, 0, Kind::Bool, "true"},
        {"1 == '1'", 0, 0, Kind::Bool, "false"},
        {"null == null", 0, 0, Kind::Bool, "true"},
        {"Math.NaN == Math.NaN", 0, 0, Kind::Bool, "false"},
        {"Math.NaN < 1", 0, 0, Kind::Bool, "false"},
        {"Math == Math", 0, 0, Kind::Bool, "true"},
        {"true != false", 0, 0, Kind::Bool, "true"},
        {"null", 0, 0, Kind::Null, "null"},
    });
}

// Results have fixed kinds: floor, ceil and round give an Int, while their f-prefixed forms and
// abs, min and max give a Float even for Int arguments.
TEST(Formula, MathAndStd)
{
    // Halves round upward, so -2.5 becomes -2, where std::round would give -3. Results too large
    // for an Int clamp, and NaN becomes 0. Math.max lets NaN through, unlike std::fmax, which
    // would return the other argument. Std.random gives 0 for a limit of 1, where 0 is the sole
    // choice, and also for a negative one.
    expectValues({
        {"Math.floor(2.7)", 0, 0, Kind::Int, "2"},
        {"Math.floor(-2.5)", 0, 0, Kind::Int, "-3"},
        {"Math.ceil(1.2)", 0, 0, Kind::Int, "2"},
        {"Math.round(2.5)", 0, 0, Kind::Int, "3"},
        {"Math.round(-2.5)", 0, 0, Kind::Int, "-2"},
        {"Math.round(A)", 7, 0, Kind::Int, "7"},
        {"Math.floor(1e20)", 0, 0, Kind::Int, "2147483647"},
        {"Math.ceil(-1e20)", 0, 0, Kind::Int, "-2147483648"},
        {"Math.round(Math.NaN)", 0, 0, Kind::Int, "0"},
        {"Math.ffloor(2.7)", 0, 0, Kind::Float, "2"},
        {"Math.fceil(2.1)", 0, 0, Kind::Float, "3"},
        {"Math.fround(-2.5)", 0, 0, Kind::Float, "-2"},
        {"Math.abs(-3)", 0, 0, Kind::Float, "3"},
        {"Math.min(A, B)", 3, 4, Kind::Float, "3"},
        {"Math.max(A, B)", 3, 4, Kind::Float, "4"},
        {"Math.max(Math.NaN, 1)", 0, 0, Kind::Float, "NaN"},
        {"Math.sqrt(16)", 0, 0, Kind::Float, "4"},
        {"Math.sqrt(-1)", 0, 0, Kind::Float, "NaN"},
        {"Math.pow(2, 10)", 0, 0, Kind::Float, "1024"},
        {"Math.exp(0) + Math.log(1)", 0, 0, Kind::Float, "1"},
        {"Math.PI", 0, 0, Kind::Float, "3.14159265358979"},
        {"Math.atan2(1, 1) * 4", 0, 0, Kind::Float, "3.14159265358979"},
        {"Math.sin(0) + Math.cos(0) + Math.tan(0)", 0, 0, Kind::Float, "1"},
        {"Math.asin(1) * 2 - Math.acos(-1) + Math.atan(0)", 0, 0, Kind::Float, "0"},
        {"Math.log(0)", 0, 0, Kind::Float, "-Infinity"},
        {"Math.POSITIVE_INFINITY + Math.NEGATIVE_INFINITY", 0, 0, Kind::Float, "NaN"},
        {"Math.isNaN(0 / 0)", 0, 0, Kind::Bool, "true"},
        {"Math.isFinite(1 / 0)", 0, 0, Kind::Bool, "false"},
        {"Std.int(2.7)", 0, 0, Kind::Int, "2"},
        {"Std.int(-2.7)", 0, 0, Kind::Int, "-2"},
        {"Std.int(1e10)", 0, 0, Kind::Int, "2147483647"},
        {"Std.int(Math.NaN)", 0, 0, Kind::Int, "0"},
        {"Std.parseInt('42abc')", 0, 0, Kind::Int, "42"},
        {"Std.parseInt('0x2A')", 0, 0, Kind::Int, "42"},
        {"Std.parseInt(' -7')", 0, 0, Kind::Int, "-7"},
        {"Std.parseInt('abc')", 0, 0, Kind::Null, "null"},
        {"Std.parseFloat('1.5e2x')", 0, 0, Kind::Float, "150"},
        {"Std.parseFloat('x')", 0, 0, Kind::Float, "NaN"},
        {"Std.string(1.0) + Std.string(A)", 4, 0, Kind::String, "14"},
        {"Std.random(1)", 0, 0, Kind::Int, "0"},
        {"Std.random(-5)", 0, 0, Kind::Int, "0"},
        {"Math.sin", 0, 0, Kind::Function, "[function Math.sin]"},
        {"Std", 0, 0, Kind::Namespace, "Std"},
    });
}

// The results are random, so the test checks bounds over 200 draws instead of exact values. Both
// ranges include 0 and exclude the upper end: Std.random(6) may give 0 to 5.
TEST(Formula, RandomStaysInRange)
{
    scripttest::FormulaRunner runner;
    for (int i = 0; i < 200; ++i) {
        int n = runner.run("Std.random(6)").asInt();
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 6);
        double r = runner.run("Math.random()").asFloat();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

// Blocks and if are expressions whose value is that of the last statement run. With nothing to
// yield, as in {} or an if without else whose condition is false, the value is null.
TEST(Formula, BlocksVarAndIf)
{
    // An inner var hides the outer one only up to its closing brace, so { var x = 2; x } + x is 2
    // + 1. Extra semicolons do not replace the result: ;;A;; still gives A. Compound assignment
    // may change a variable's kind: -1 >>>= 28 gives 15, %= 4 gives 3, &= 7 keeps 3 and /= 2
    // leaves Float 1.5. In the last two rows A is 0, so evaluating the right operand would raise a
    // division error; short-circuiting must skip it.
    expectValues({
        {"{ var x = A * 2; x + 1 }", 3, 0, Kind::Int, "7"},
        {"var t = 2; t * t", 0, 0, Kind::Int, "4"},
        {"var t; t", 0, 0, Kind::Null, "null"},
        {"var A = 10; A + B", 1, 2, Kind::Int, "12"},
        {"{ var x = 1; { var x = 2; x } + x }", 0, 0, Kind::Int, "3"},
        {"if (A > B) 'big' else 'small'", 1, 2, Kind::String, "small"},
        {"if (A < B) 1", 1, 2, Kind::Int, "1"},
        {"if (A > B) 1", 1, 2, Kind::Null, "null"},
        {"if (A > B) 1; else 2", 1, 2, Kind::Int, "2"},
        {"1 + if (A < B) 10 else 20", 1, 2, Kind::Int, "11"},
        {"if (A == 0) { var r = 5; r * 2 } else { 0 } ", 0, 0, Kind::Int, "10"},
        {"if (A == 0) { 1 } 2", 0, 0, Kind::Int, "2"},
        {"x = 5; x *= 2; x -= 1; x", 0, 0, Kind::Int, "9"},
        {"x = 1; x <<= 4; x |= 1; x ^= 3; x >>= 1; x", 0, 0, Kind::Int, "9"},
        {"x = -1; x >>>= 28; x %= 4; x &= 7; x /= 2; x", 0, 0, Kind::Float, "1.5"},
        {"s = 'a'; s += A; s", 7, 0, Kind::String, "a7"},
        {"y = z = 3; y + z", 0, 0, Kind::Int, "6"},
        {"A; B", 1, 2, Kind::Int, "2"},
        {";;A;;", 1, 2, Kind::Int, "1"},
        {"{}", 0, 0, Kind::Null, "null"},
        {"", 0, 0, Kind::Null, "null"},
        {"// only a comment", 0, 0, Kind::Null, "null"},
        {"false && A % 0 == 0", 0, 0, Kind::Bool, "false"},
        {"true || A % 0 == 0", 0, 0, Kind::Bool, "true"},
    });
}

struct ErrorCase {
    const char* formula;
    const char* message;
};

// The exact wording is compared, so rewording a message in the interpreter or library means
// changing this table too. Operand kinds appear in source order, which tells 1.5 << 1 from 1 &
// 2.0.
TEST(Formula, RunErrorsAreOrdinaryErrors)
{
    // Conditions and logical operands must be Bool; numbers and null are not converted. Compound
    // assignment reads its variable first, so count += 1 fails where count = 1 would create it. A
    // remainder by Int zero raises, whereas 5 % 0.0 quietly gives NaN.
    const std::vector<ErrorCase> cases = {
        {"A % 0", "Division by zero"},
        {"A %= 0", "Division by zero"},
        {"true + 1", "Invalid operation: Bool + Int"},
        {"'a' - 1", "Invalid operation: String - Int"},
        {"'a' * 2", "Invalid operation: String * Int"},
        {"null + 1", "Invalid operation: Null + Int"},
        {"1.5 << 1", "Invalid operation: Float << Int"},
        {"1 & 2.0", "Invalid operation: Int & Float"},
        {"!1", "Invalid operation: ! Int"},
        {"-'a'", "Invalid operation: - String"},
        {"~1.5", "Invalid operation: ~ Float"},
        {"1 < 'a'", "Invalid operation: Int < String"},
        {"true < false", "Invalid operation: Bool < Bool"},
        {"A ? 1 : 0", "Condition must be a Bool, not Int"},
        {"if (null) 1", "Condition must be a Bool, not Null"},
        {"1 && true", "Operand of && must be a Bool, not Int"},
        {"false || 'x'", "Operand of || must be a Bool, not String"},
        {"foo + 1", "Unknown variable: foo"},
        {"count += 1", "Unknown variable: count"},
        {"{ var t = 1; } t", "Unknown variable: t"},
        {"Math.nope", "Math has no field 'nope'"},
        {"A.b", "Cannot read field 'b' of Int"},
        {"A(1)", "Cannot call Int"},
        {"Math(1)", "Cannot call Namespace"},
        {"Math.sin()", "Math.sin takes 1 argument, not 0"},
        {"Math.pow(2)", "Math.pow takes 2 arguments, not 1"},
        {"Math.sin('x')", "Math.sin: argument 1 must be a number, not String"},
        {"Math.max(1, true)", "Math.max: argument 2 must be a number, not Bool"},
        {"Std.parseInt(5)", "Std.parseInt: argument 1 must be a String, not Int"},
        {"Std.int('5')", "Std.int: argument 1 must be a number, not String"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        scripttest::FormulaRunner runner;
        EXPECT_EQ(runner.errorOf(c.formula, 1, 2), c.message);
    }
}

// Callers can catch one type for both stages: the first formula fails while running, the second
// while parsing.
TEST(Formula, RunErrorsAreTheLayerErrorType)
{
    scripttest::FormulaRunner runner;
    EXPECT_THROW(runner.run("A % 0", 1), platform::runtime::Error);
    EXPECT_THROW(runner.run("A +"), platform::runtime::Error);
    // A default-constructed program holds nothing to run and raises. That differs from an empty
    // formula, which parses into a valid program and yields null.
    EXPECT_THROW(platform::script::Interp().execute(platform::script::Program()), platform::runtime::Error);
}

// The layer's try wrapper: what a caller outside the layer uses, so a bad formula never throws past it.
TEST(Formula, TryWrappersHandRunAndParseErrorsBackAsValues)
{
    platform::script::Interp interp;
    interp.variables()["A"] = Value::fromInt(7);
    auto ok = interp.tryEvaluate("A * 2");
    // A fatal assertion ends the test here on failure, so the value below is read only after a
    // success.
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value.asInt(), 14);
    // The first and last formulas fail while running, the middle two while parsing.
    for (const char* formula : {"A % 0", "A +", "(((", "foo"}) {
        SCOPED_TRACE(formula);
        // Declared outside the macro because the checks below still need the outcome.
        platform::script::Interp::Outcome bad;
        EXPECT_NO_THROW(bad = interp.tryEvaluate(formula));
        // Must stay fatal: the next line dereferences the error, which is present only in a failed
        // outcome.
        ASSERT_FALSE(bad.ok());
        EXPECT_FALSE(std::string(bad.error->what()).empty());
        EXPECT_TRUE(bad.value.isNull());
    }
    auto none = interp.tryExecute(platform::script::Program());
    ASSERT_FALSE(none.ok());
    EXPECT_STREQ(none.error->what(), "No program to run");
}

// One runner serves the whole test, so the order of the runs matters. The values of total build on
// each other: 5, then 5 + 3 = 8, then 8 * 2 + 1 = 17.
TEST(Formula, TopLevelAssignmentsPersistAcrossRunsAndPrograms)
{
    scripttest::FormulaRunner runner;
    EXPECT_EQ(runner.run("total = A", 5).asInt(), 5);
    EXPECT_EQ(runner.run("total = total + A; total", 3).asInt(), 8);
    EXPECT_EQ(runner.run("total * 2 + B", 0, 1).asInt(), 17);
    // A, B and their lower-case twins are renewed by every run; an assignment to them lasts one run only.
    EXPECT_EQ(runner.run("A = 100; A", 1).asInt(), 100);
    EXPECT_EQ(runner.run("A", 1).asInt(), 1);
    // Locals end with their run.
    runner.run("var local = 4; local");
    EXPECT_EQ(runner.errorOf("local"), "Unknown variable: local");
    // Assignments made before a run error stay.
    EXPECT_EQ(runner.errorOf("k = 1; k += 1; A % 0", 1), "Division by zero");
    // The failed run set k to 1 and raised it to 2 before the division error, and nothing was
    // rolled back.
    EXPECT_EQ(runner.run("k").asInt(), 2);
    // A second interpreter shares nothing with the first.
    scripttest::FormulaRunner other;
    EXPECT_EQ(other.errorOf("total"), "Unknown variable: total");
}

// Numbers truncate and clamp as in floatToInt, and a String is read by its leading integer. Null
// and text without a number become 0 instead of raising, so an if without else is usable as a
// result.
TEST(Formula, ResultConversionFollowsTheNodeRules)
{
    struct Case {
        const char* formula;
        int expected;
    };
    // With A = 2 the last condition is false, so its null becomes 0. The minimum is written as a
    // subtraction because 2147483648 does not fit a C++ int, and negating it would not yield an
    // int constant.
    const std::vector<Case> cases = {
        {"A + B", 5},   {"2.9", 2},           {"-2.9", -2},        {"A / 0", 2147483647}, {"-A / 0", -2147483647 - 1},
        {"0 / 0", 0},   {"1e10", 2147483647}, {"'12'", 12},        {"'12 apples'", 12},   {"'apples'", 0},
        {"'0x2A'", 42}, {"null", 0},          {"if (A < 0) 5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        scripttest::FormulaRunner runner;
        EXPECT_EQ(platform::script::Conversion::resultToInt(runner.run(c.formula, 2, 3)), c.expected);
    }
    scripttest::FormulaRunner runner;
    // Bool, namespace and function results have no integer form and must raise, even though true
    // might be expected to count as 1.
    for (const char* formula : {"A > B", "true", "Math", "Math.sin"}) {
        SCOPED_TRACE(formula);
        // Evaluated outside the throwing check, so an error from the formula itself cannot pass
        // for the expected conversion error.
        Value value = runner.run(formula, 2, 3);
        EXPECT_THROW(platform::script::Conversion::resultToInt(value), platform::runtime::Error);
    }
    try {
        platform::script::Conversion::resultToInt(Value::fromBool(true));
    } catch (const platform::runtime::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot convert Bool to Int");
    }
}

} // namespace

/*
 * Builds the Math and Std namespaces out of native functions that check their own arguments. A
 * function first checks the argument count, then reads its arguments through helpers that raise
 * runtime::Error with the function's name, and finally wraps the result in a Value. Each accessor
 * builds its namespace on the first call and returns the same Value from then on. Math.random and
 * Std.random draw from one generator shared by the whole process.
 */
#include "platform/script/StdLib.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/script/Conversion.h"
#include "platform/script/Namespace.h"
#include "platform/script/NativeFunction.h"

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>

namespace platform::script {

namespace {
// Seeded once, on first use. Every draw advances this one engine, so a call of Math.random also
// changes what Std.random gives next.
std::mt19937_64& generator()
{
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// Has to run before any args[index], because indexing a span is not checked. Math.min with three
// arguments gives "Math.min takes 2 arguments, not 3".
void requireCount(const std::string& name, std::span<const Value> args, size_t count)
{
    if (args.size() != count)
        throw runtime::Error(name + " takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments") +
                             ", not " + std::to_string(args.size()));
}

// The index counts from 0 but the message from 1. Nothing is converted from text: the String "5"
// is refused, while an Int is widened to double without loss.
double number(const std::string& name, std::span<const Value> args, size_t index)
{
    const Value& arg = args[index];
    if (!arg.isNumber())
        throw runtime::Error(name + ": argument " + std::to_string(index + 1) + " must be a number, not " +
                             Value::kindName(arg.kind()));
    return arg.toNumber();
}

// The reference points into the string held by the argument's Value, so use it only while that
// argument is alive.
const std::string& text(const std::string& name, std::span<const Value> args, size_t index)
{
    const Value& arg = args[index];
    if (!arg.isString())
        throw runtime::Error(name + ": argument " + std::to_string(index + 1) + " must be a String, not " +
                             Value::kindName(arg.kind()));
    return arg.asString();
}

// The function is created under its qualified name, such as Math.sin, while the namespace stores
// it under the bare field name.
void addFunction(Namespace& ns, const std::string& field, NativeFunction::Body body)
{
    ns.set(field, Value::fromFunction(std::make_shared<NativeFunction>(ns.name() + "." + field, std::move(body))));
}

// A Math function of one number with a Float result.
void addUnary(Namespace& ns, const std::string& field, double (*fn)(double))
{
    // The lambda outlives this call, so it holds its own copy of the name.
    std::string name = ns.name() + "." + field;
    addFunction(ns, field, [name, fn](std::span<const Value> args) {
        requireCount(name, args, 1);
        return Value::fromFloat(fn(number(name, args, 0)));
    });
}

// A Math function of one number with an Int result, saturated like every Float to Int conversion.
void addRounding(Namespace& ns, const std::string& field, double (*fn)(double))
{
    std::string name = ns.name() + "." + field;
    addFunction(ns, field, [name, fn](std::span<const Value> args) {
        requireCount(name, args, 1);
        // An Int is already whole and goes back unchanged. The count check above must come first,
        // as this reads args[0].
        if (args[0].isInt()) return args[0];
        // fn picks the whole number while the value is still a double, and only then is it
        // narrowed: Math.floor(-2.5) becomes -3.0, then Int -3.
        return Value::fromInt(Conversion::floatToInt(fn(number(name, args, 0))));
    });
}

// Used for both fround and round, so the two agree on ties and differ only in giving a Float or an
// Int.
double roundHalfUp(double v)
{
    return runtime::NumberFormat::round(v);
}

std::shared_ptr<const Namespace> buildMath()
{
    auto ns = std::make_shared<Namespace>("Math");
    ns->set("PI", Value::fromFloat(std::numbers::pi));
    ns->set("NaN", Value::fromFloat(std::numeric_limits<double>::quiet_NaN()));
    ns->set("POSITIVE_INFINITY", Value::fromFloat(std::numeric_limits<double>::infinity()));
    ns->set("NEGATIVE_INFINITY", Value::fromFloat(-std::numeric_limits<double>::infinity()));

    // The result is a Float even for an Int argument, so Math.abs(-2147483648) is 2147483648.0,
    // which an Int could not hold.
    addUnary(*ns, "abs", [](double v) { return std::fabs(v); });
    addUnary(*ns, "sin", [](double v) { return std::sin(v); });
    addUnary(*ns, "cos", [](double v) { return std::cos(v); });
    addUnary(*ns, "tan", [](double v) { return std::tan(v); });
    // Arguments outside a function's domain give NaN, not an error: asin(2), and likewise log(-1)
    // and sqrt(-1) below.
    addUnary(*ns, "asin", [](double v) { return std::asin(v); });
    addUnary(*ns, "acos", [](double v) { return std::acos(v); });
    addUnary(*ns, "atan", [](double v) { return std::atan(v); });
    addUnary(*ns, "exp", [](double v) { return std::exp(v); });
    addUnary(*ns, "log", [](double v) { return std::log(v); });
    addUnary(*ns, "sqrt", [](double v) { return std::sqrt(v); });
    addUnary(*ns, "ffloor", [](double v) { return std::floor(v); });
    addUnary(*ns, "fceil", [](double v) { return std::ceil(v); });
    addUnary(*ns, "fround", roundHalfUp);
    addRounding(*ns, "floor", [](double v) { return std::floor(v); });
    addRounding(*ns, "ceil", [](double v) { return std::ceil(v); });
    addRounding(*ns, "round", roundHalfUp);

    addFunction(*ns, "min", [](std::span<const Value> args) {
        requireCount("Math.min", args, 2);
        double a = number("Math.min", args, 0);
        double b = number("Math.min", args, 1);
        // std::min alone would depend on the order with NaN, since every comparison with it is
        // false: min(1, NaN) would give 1 but min(NaN, 1) NaN. The test makes both NaN.
        return Value::fromFloat(std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                                               : std::min(a, b));
    });
    addFunction(*ns, "max", [](std::span<const Value> args) {
        requireCount("Math.max", args, 2);
        double a = number("Math.max", args, 0);
        double b = number("Math.max", args, 1);
        // Needs the same NaN test as Math.min. Two Ints still give a Float.
        return Value::fromFloat(std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN()
                                                               : std::max(a, b));
    });
    addFunction(*ns, "atan2", [](std::span<const Value> args) {
        requireCount("Math.atan2", args, 2);
        // The order is y, then x, as in the C library: atan2(1, 0) is half of PI.
        return Value::fromFloat(std::atan2(number("Math.atan2", args, 0), number("Math.atan2", args, 1)));
    });
    addFunction(*ns, "pow", [](std::span<const Value> args) {
        requireCount("Math.pow", args, 2);
        // A negative base with a fractional exponent gives NaN, and pow(0, 0) is 1.
        return Value::fromFloat(std::pow(number("Math.pow", args, 0), number("Math.pow", args, 1)));
    });
    addFunction(*ns, "random", [](std::span<const Value> args) {
        requireCount("Math.random", args, 0);
        return Value::fromFloat(std::uniform_real_distribution<double>(0.0, 1.0)(generator()));
    });
    addFunction(*ns, "isNaN", [](std::span<const Value> args) {
        requireCount("Math.isNaN", args, 1);
        // Tests for the Float NaN only; a String raises an error instead of counting as "not a
        // number".
        return Value::fromBool(std::isnan(number("Math.isNaN", args, 0)));
    });
    addFunction(*ns, "isFinite", [](std::span<const Value> args) {
        requireCount("Math.isFinite", args, 1);
        return Value::fromBool(std::isfinite(number("Math.isFinite", args, 0)));
    });
    return ns;
}

std::shared_ptr<const Namespace> buildStd()
{
    auto ns = std::make_shared<Namespace>("Std");
    addFunction(*ns, "int", [](std::span<const Value> args) {
        requireCount("Std.int", args, 1);
        if (args[0].isInt()) return args[0];
        return Value::fromInt(Conversion::floatToInt(number("Std.int", args, 0)));
    });
    addFunction(*ns, "parseInt", [](std::span<const Value> args) {
        requireCount("Std.parseInt", args, 1);
        auto parsed = Conversion::parseInt(text("Std.parseInt", args, 0));
        // Text without a number becomes null, which a formula can tell apart from a parsed 0.
        return parsed ? Value::fromInt(*parsed) : Value();
    });
    addFunction(*ns, "parseFloat", [](std::span<const Value> args) {
        requireCount("Std.parseFloat", args, 1);
        // Failure shows up as a NaN Float, so a formula has to test it with Math.isNaN: NaN equals
        // nothing, not even itself.
        return Value::fromFloat(Conversion::parseFloat(text("Std.parseFloat", args, 0)));
    });
    addFunction(*ns, "string", [](std::span<const Value> args) {
        requireCount("Std.string", args, 1);
        // Takes a value of any kind, so there is no type check; null gives "null".
        return Value::fromString(args[0].toText());
    });
    addFunction(*ns, "random", [](std::span<const Value> args) {
        requireCount("Std.random", args, 1);
        // A Float bound is cut to an Int first: 2.9 becomes 2, and the result is 0 or 1.
        int32_t n = Conversion::floatToInt(number("Std.random", args, 0));
        // The distribution requires its lower bound not to exceed the upper one, and n = 0 would
        // ask for 0 to -1.
        if (n <= 1) return Value::fromInt(0);
        // Both bounds are inclusive, hence n - 1: for n = 6 the results are 0 to 5.
        return Value::fromInt(std::uniform_int_distribution<int32_t>(0, n - 1)(generator()));
    });
    return ns;
}
} // namespace

const Value& StdLib::mathNamespace()
{
    // C++ runs this initialisation once even if several threads arrive together, and the returned
    // reference stays valid until the program's statics are destroyed.
    static const Value math = Value::fromNamespace(buildMath());
    return math;
}

const Value& StdLib::stdNamespace()
{
    static const Value conversions = Value::fromNamespace(buildStd());
    return conversions;
}

} // namespace platform::script

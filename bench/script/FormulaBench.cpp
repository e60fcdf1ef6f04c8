// A typical formula run the way the expression node runs it (the six names set, the program executed, the
// result converted to an integer), against the same arithmetic written in C++. The formula benchmark also
// reports its time per run as a multiple of the plain C++ time ("ratio").

#include "platform/script/Conversion.h"
#include "platform/script/Interp.h"
#include "platform/script/Parser.h"
#include "platform/script/StdLib.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using platform::script::Value;

constexpr int RUNS = 1000000;

int plainFormula(int a, int b)
{
    return platform::script::Conversion::floatToInt(a * 2 + std::sin(static_cast<double>(b)) * 10);
}

double plainNanosecondsPerRun()
{
    auto start = std::chrono::steady_clock::now();
    int sum = 0;
    for (int i = 0; i < RUNS; ++i) {
        int a = i & 1023;
        int b = i >> 10;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        sum += plainFormula(a, b);
    }
    benchmark::DoNotOptimize(sum);
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / RUNS;
}

void BM_PlainCpp(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        int a = i & 1023;
        int b = i >> 10;
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(plainFormula(a, b));
        ++i;
    }
}
BENCHMARK(BM_PlainCpp)->Iterations(RUNS);

void BM_Formula(benchmark::State& state)
{
    platform::script::Parser parser;
    auto program = parser.parseString("A * 2 + Math.sin(B) * 10");
    platform::script::Interp interp;
    auto& vars = interp.variables();
    int i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Value a = Value::fromInt(i & 1023);
        Value b = Value::fromInt(i >> 10);
        vars["Math"] = platform::script::StdLib::mathNamespace();
        vars["Std"] = platform::script::StdLib::stdNamespace();
        vars["A"] = a;
        vars["a"] = a;
        vars["B"] = b;
        vars["b"] = b;
        int result = platform::script::Conversion::resultToInt(interp.execute(program));
        benchmark::DoNotOptimize(result);
        ++i;
    }
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ratio"] = (elapsed.count() / static_cast<double>(state.iterations())) / plainNanosecondsPerRun();
}
BENCHMARK(BM_Formula)->Iterations(RUNS);

// The run alone, with the names set once: what the six assignments before each run cost is the difference.
void BM_FormulaExecuteOnly(benchmark::State& state)
{
    platform::script::Parser parser;
    auto program = parser.parseString("A * 2 + Math.sin(B) * 10");
    platform::script::Interp interp;
    auto& vars = interp.variables();
    vars["Math"] = platform::script::StdLib::mathNamespace();
    vars["A"] = Value::fromInt(5);
    vars["B"] = Value::fromInt(3);
    for (auto _ : state) {
        int result = platform::script::Conversion::resultToInt(interp.execute(program));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FormulaExecuteOnly)->Iterations(RUNS);

} // namespace

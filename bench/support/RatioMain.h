#pragma once
// A benchmark main that, after the usual console table, prints the time ratio of named pairs:
//   QUARVEL_BENCHMARK_RATIOS({{"BM_Ours", "BM_Plain"}, ...})
// expands to main(); each ratio line reads "ratio BM_Ours / BM_Plain: 0.42" (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [ours, plain] : pairs) {
        auto a = reporter.times.find(ours), b = reporter.times.find(plain);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
        std::printf("ratio %s / %s: %.3f\n", ours.c_str(), plain.c_str(), a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport

#define QUARVEL_BENCHMARK_RATIOS(...)                                                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return benchsupport::runWithRatios(argc, argv, __VA_ARGS__);                                                   \
    }

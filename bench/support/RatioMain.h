#pragma once
// A benchmark main that, after the usual console table, prints the time ratio of named pairs:
//   QUARVEL_BENCHMARK_RATIOS({{"BM_Ours", "BM_Plain"}, ...})
// expands to main(); each ratio line reads "ratio BM_Ours / BM_Plain: 0.42" (below 1: ours is faster). With
// repetitions (interleaved or not) the ratio is that of the two medians of the repetitions' CPU times.

#include <benchmark/benchmark.h>

#include <algorithm>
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
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The median of the repetitions of `name`, or 0 when it did not run.
    double median(const std::string& name) const
    {
        auto found = times.find(name);
        if (found == times.end() || found->second.empty()) return 0;
        auto sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        size_t mid = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    }
    std::map<std::string, std::vector<double>> times;
};

inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [ours, plain] : pairs) {
        double a = reporter.median(ours), b = reporter.median(plain);
        if (a <= 0 || b <= 0) continue;
        std::printf("ratio %s / %s: %.3f\n", ours.c_str(), plain.c_str(), a / b);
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

#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Runs the registered benchmarks and then prints each measured figure beside its
// baseline: pairs name a benchmark and the benchmark it is compared against
// (run names as Google Benchmark prints them, e.g. "BM_Labelled/16").
// Every comparison says what its baseline does that the engine also does, so
// that a reader can judge whether the ratio compares like with like.
class BaselineReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Benchmarks that ask for real time (work on helper threads) compare real time,
        // unless they measure the whole process's processor time (every thread's work):
        // then that is compared.
        for (const Run& run : runs)
        {
            const std::string& type = run.run_name.time_type;
            const bool cpu = type.empty() || type.rfind("process_time", 0) == 0;
            m_Times[run.benchmark_name()] = cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints "measured vs baseline" lines with the ratio measured / baseline, then
    // the goal (if any) and what the baseline does (see PrintBaselineDoes).
    void PrintComparisons(const std::vector<std::pair<std::string, std::string>>& pairs, const char* goal,
                          const char* baselineDoes) const;

    double TimeOf(const std::string& name) const
    {
        auto found = m_Times.find(name);
        return found == m_Times.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_Times;
};

// The one line every benchmark prints beside its ratio: what the baseline does
// that the engine's side does too. Benchmarks that print their figures
// themselves call it directly.
inline void PrintBaselineDoes(const char* baselineDoes)
{
    std::printf("baseline: %s\n", baselineDoes);
}

inline void BaselineReporter::PrintComparisons(const std::vector<std::pair<std::string, std::string>>& pairs,
                                               const char* goal, const char* baselineDoes) const
{
    std::printf("\n%-40s %12s %12s %8s\n", "measured vs baseline", "measured", "baseline", "ratio");
    for (const auto& [measured, baseline] : pairs)
    {
        double a = TimeOf(measured), b = TimeOf(baseline);
        std::printf("%-40s %12.2f %12.2f %8.2f\n", (measured + " / " + baseline).c_str(), a, b, b > 0 ? a / b : 0.0);
    }
    if (goal != nullptr)
        std::printf("goal: %s\n", goal);
    PrintBaselineDoes(baselineDoes);
}

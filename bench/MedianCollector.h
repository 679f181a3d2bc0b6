#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Prints Google Benchmark's lines and keeps the median CPU time of each
// benchmark's repetitions, for a program's own table of ratios.
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                FSeconds[run.run_name.function_name] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    // Seconds per iteration; negative when the benchmark did not run.
    double Seconds(const std::string& name) const
    {
        const auto found = FSeconds.find(name);
        return found == FSeconds.end() ? -1 : found->second;
    }

private:
    std::map<std::string, double> FSeconds;
};

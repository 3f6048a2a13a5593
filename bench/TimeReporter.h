#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, keeping the real time of every benchmark by "name/args" so that a
// benchmark can print its figures and ratios at the end: the median when repetitions
// were asked for, else the single run's time.
class TimeReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> milliseconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                milliseconds[name] = run.GetAdjustedRealTime();
        }
        for (const auto &[name, value] : medians)
            milliseconds[name] = value;
    }

private:
    std::map<std::string, double> medians;
};

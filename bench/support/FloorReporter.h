#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report of a benchmark program, followed by each figure's median beside the median
// of its floor (the bare work it is measured against) from the same run, and their ratio.
// Medians are of wall-clock time, so work that runs on other threads is counted.
class FloorReporter final : public benchmark::ConsoleReporter {
public:
    FloorReporter();

    // Reports `figure` against `floor`, with the ratio aimed at (0 for none). Call before the
    // benchmarks run, e.g. from a static initialiser beside BENCHMARK().
    static bool compare(std::string figure, std::string floor, double aimedRatio = 0);
    // Reports what `figure` costs beyond `floor` for each of the `units` it does more (named by
    // `unitName`), e.g. each further element of a longer list.
    static bool perUnit(std::string figure, std::string floor, double units, std::string unitName);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Median {
        double time = 0;
        std::string unit;
        bool fromRepetitions = false;
    };
    std::map<std::string, Median> m_medians;
};

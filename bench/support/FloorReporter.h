#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// The console report of a benchmark program, followed by each figure beside its floor (the bare
// work it is measured against), both measured by turns in the same process (Interleaved.h):
// their medians of wall-clock time and the median of the per-turn ratios. Runs that are not
// turns of a pair show in the console report only.
class FloorReporter final : public benchmark::ConsoleReporter {
public:
    FloorReporter();

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
};

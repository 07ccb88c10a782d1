#include "FloorReporter.h"

#include "Interleaved.h"

#include <cstdio>
#include <optional>
#include <utility>

#include <unistd.h>

namespace {

struct Comparison {
    std::string figure;
    std::string floor;
    double aimedRatio;
};

struct Excess {
    std::string figure;
    std::string floor;
    double units;
    std::string unitName;
};

std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> list;
    return list;
}

std::vector<Excess>& excesses()
{
    static std::vector<Excess> list;
    return list;
}

} // namespace

// Colours only on a terminal, as Google Benchmark's own console report.
FloorReporter::FloorReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
{
}

bool FloorReporter::compare(std::string figure, std::string floor, double aimedRatio)
{
    comparisons().push_back({std::move(figure), std::move(floor), aimedRatio});
    return true;
}

bool FloorReporter::perUnit(std::string figure, std::string floor, double units, std::string unitName)
{
    excesses().push_back({std::move(figure), std::move(floor), units, std::move(unitName)});
    return true;
}

void FloorReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (interleaved::record(run) || run.error_occurred)
            continue;
        const std::string& name = run.run_name.function_name;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        Median& kept = m_medians[name];
        // With one repetition there is no median: the single run stands for it.
        if (median || (run.run_type == Run::RT_Iteration && !kept.fromRepetitions)) {
            kept = {run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit), median};
        }
    }
}

void FloorReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    const auto pair = [this](const std::string& figureName, const std::string& floorName) {
        const auto figure = m_medians.find(figureName);
        const auto floor = m_medians.find(floorName);
        const bool found = figure != m_medians.end() && floor != m_medians.end()
            && figure->second.unit == floor->second.unit && floor->second.time > 0;
        return found ? std::optional(std::pair(figure, floor)) : std::nullopt;
    };
    if (!comparisons().empty())
        std::fprintf(out, "\nMedians of wall-clock time, each beside its floor from this run:\n");
    for (const Comparison& c : comparisons()) {
        const auto found = pair(c.figure, c.floor);
        if (!found)
            continue;
        const auto [figure, floor] = *found;
        const double ratio = figure->second.time / floor->second.time;
        std::fprintf(out, "  %-34s %9.3f %s  vs %-28s %9.3f %s  = %5.2fx", c.figure.c_str(), figure->second.time,
                     figure->second.unit.c_str(), c.floor.c_str(), floor->second.time, floor->second.unit.c_str(), ratio);
        if (c.aimedRatio > 0)
            std::fprintf(out, "  (aim <= %.2gx: %s)", c.aimedRatio, ratio <= c.aimedRatio ? "met" : "NOT met");
        std::fprintf(out, "\n");
    }
    for (const Excess& e : excesses()) {
        const auto found = pair(e.figure, e.floor);
        if (!found || e.units <= 0)
            continue;
        const auto [figure, floor] = *found;
        std::fprintf(out, "  (%s - %s) / %.0f = %9.4f %s per %s\n", e.figure.c_str(), e.floor.c_str(), e.units,
                     (figure->second.time - floor->second.time) / e.units, figure->second.unit.c_str(),
                     e.unitName.c_str());
    }
    interleaved::report(out);
    std::fflush(out);
}

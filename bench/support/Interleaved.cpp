/*
 * Keeps process-wide registries of declared pairs, per-unit excess requests and run names. pair
 * and perUnit only append. registerTurns then sizes each pair's time slots and registers one
 * benchmark per turn of its figure and of its floor. The reporter calls record for each finished
 * run, which stores the time in the slot named by the run, and calls report at the end, which
 * turns the filled slots into medians and ratios.
 */
#include "Interleaved.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace interleaved {

namespace {

struct Pair {
    std::string figure;
    Function figureFunction;
    std::string floor;
    Function floorFunction;
    // 0 means no aim is printed.
    double aimedRatio = 0;
    Setup setup;
    // Per turn, the time of each, or a negative number for a turn not (yet) run.
    std::vector<double> figureTimes;
    std::vector<double> floorTimes;
    // Taken from the last recorded run of either side and printed for both.
    std::string unit;
};

// A perUnit request, resolved by name only when report runs.
struct Excess {
    std::string figure;
    std::string floor;
    double units = 0;
    std::string unitName;
};

// A function-local static is built on first use, so calls from static initialisers in other files
// find it ready.
std::vector<Excess>& excesses()
{
    static std::vector<Excess> list;
    return list;
}

// Where a run's time goes: the pair's index, which side and which turn slot.
struct Turn {
    std::size_t pair = 0;
    bool floor = false;
    std::size_t index = 0;
};

std::vector<Pair>& pairs()
{
    static std::vector<Pair> list;
    return list;
}

// Run names of the registered turns.
std::map<std::string, Turn>& turns()
{
    static std::map<std::string, Turn> names;
    return names;
}

// Sorts a copy; for an even count it averages the two middle values, e.g. {3,1,2,4} gives (2+3)/2
// = 2.5. Callers pass only non-empty vectors.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

bool pair(std::string figure, Function figureFunction, std::string floor, Function floorFunction, double aimedRatio,
          Setup setup)
{
    // The time vectors and unit start empty; registerTurns and record fill them.
    pairs().push_back({std::move(figure), std::move(figureFunction), std::move(floor), std::move(floorFunction),
                       aimedRatio, std::move(setup), {}, {}, {}});
    // Returns a value so a call can initialise a namespace-scope variable.
    return true;
}

bool perUnit(std::string figure, std::string floor, double units, std::string unitName)
{
    excesses().push_back({std::move(figure), std::move(floor), units, std::move(unitName)});
    return true;
}

void registerTurns(int count)
{
    for (std::size_t p = 0; p < pairs().size(); ++p) {
        Pair& pair = pairs()[p];
        // -1 marks a turn not yet run; reassigning drops any earlier times.
        pair.figureTimes.assign(std::size_t(count), -1);
        pair.floorTimes.assign(std::size_t(count), -1);
    }
    // Turn by turn, every pair's figure then its floor.
    for (int index = 0; index < count; ++index) {
        for (std::size_t p = 0; p < pairs().size(); ++p) {
            const Pair& pair = pairs()[p];
            for (const bool floor : {false, true}) {
                // E.g. index 2 gives "<figure>/turn:3".
                const std::string name = (floor ? pair.floor : pair.figure) + "/turn:" + std::to_string(index + 1);
                turns()[name] = {p, floor, std::size_t(index)};
                auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), floor ? pair.floorFunction : pair.figureFunction);
                // One run per turn, overriding the program-wide repetition count, since the turns
                // themselves are the repetitions.
                benchmark->Repetitions(1);
                if (pair.setup)
                    pair.setup(benchmark);
            }
        }
    }
}

bool record(const benchmark::BenchmarkReporter::Run& run)
{
    const auto found = turns().find(run.run_name.function_name);
    if (found == turns().end())
        return false;
    // Failed runs and aggregate rows are claimed but store nothing, so their slots stay -1.
    if (run.error_occurred || run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
        return true;
    Pair& pair = pairs()[found->second.pair];
    (found->second.floor ? pair.floorTimes : pair.figureTimes)[found->second.index] = run.GetAdjustedRealTime();
    pair.unit = benchmark::GetTimeUnitString(run.time_unit);
    return true;
}

void report(std::FILE* out)
{
    bool first = true;
    for (const Pair& pair : pairs()) {
        std::vector<double> figures;
        std::vector<double> floors;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < pair.figureTimes.size(); ++i) {
            // A turn counts only when both sides ran, and a floor of 0 is left out to avoid
            // dividing by it.
            if (pair.figureTimes[i] < 0 || pair.floorTimes[i] <= 0)
                continue;
            figures.push_back(pair.figureTimes[i]);
            floors.push_back(pair.floorTimes[i]);
            ratios.push_back(pair.figureTimes[i] / pair.floorTimes[i]);
        }
        if (ratios.empty())
            continue;
        if (first)
            std::fprintf(out, "\nBy turns, each figure beside its floor from this run (medians of wall-clock time and of the per-turn ratios):\n");
        first = false;
        // The median of the per-turn ratios, not the ratio of the medians: figures 10 and 30 over
        // floors 5 and 10 give ratios 2 and 3, so 2.5, where the medians would give 20/7.5 = 2.67.
        const double ratio = median(ratios);
        std::fprintf(out, "  %-34s %9.3f %s  vs %-28s %9.3f %s  = %5.2fx over %zu turns (%.2fx to %.2fx)",
                     pair.figure.c_str(), median(figures), pair.unit.c_str(), pair.floor.c_str(), median(floors),
                     pair.unit.c_str(), ratio, ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                     *std::max_element(ratios.begin(), ratios.end()));
        if (pair.aimedRatio > 0)
            std::fprintf(out, "  (aim <= %.2gx: %s)", pair.aimedRatio, ratio <= pair.aimedRatio ? "met" : "NOT met");
        std::fprintf(out, "\n");
    }
    // The median of the turns of a figure or floor, by name.
    const auto medianOf = [](const std::string& name) -> std::optional<std::pair<double, std::string>> {
        for (const Pair& pair : pairs()) {
            for (const bool floor : {false, true}) {
                if ((floor ? pair.floor : pair.figure) != name)
                    continue;
                std::vector<double> times;
                for (const double time : floor ? pair.floorTimes : pair.figureTimes) {
                    if (time >= 0)
                        times.push_back(time);
                }
                if (!times.empty())
                    return std::pair(median(times), pair.unit);
            }
        }
        return std::nullopt;
    };
    for (const Excess& e : excesses()) {
        const auto figure = medianOf(e.figure);
        const auto floor = medianOf(e.floor);
        if (!figure || !floor || e.units <= 0)
            continue;
        // E.g. medians of 120 and 20 µs over 500 units print 0.2000 µs per unit, in the figure's
        // unit.
        std::fprintf(out, "  (%s - %s) / %.0f = %9.4f %s per %s\n", e.figure.c_str(), e.floor.c_str(), e.units,
                     (figure->first - floor->first) / e.units, figure->second.c_str(), e.unitName.c_str());
    }
}

} // namespace interleaved

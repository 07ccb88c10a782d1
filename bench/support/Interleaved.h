#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

// A figure measured beside its floor by turns in one process: figure, floor, figure, floor...,
// one run of each per turn, so that both meet the same machine (clock speed, caches, other load)
// turn by turn. The report gives each one's median and the median of the per-turn ratios.
namespace interleaved {

using Function = std::function<void(benchmark::State&)>;
using Setup = std::function<void(benchmark::internal::Benchmark*)>;

// Declares a pair; call before the benchmarks run, e.g. from a static initialiser. `setup` is
// applied to every run of both (unit, minimum time, arguments...). The runs are named
// "<figure>/turn:<n>" and "<floor>/turn:<n>".
bool pair(std::string figure, Function figureFunction, std::string floor, Function floorFunction,
          double aimedRatio = 0, Setup setup = {});

// Reports what `figure` costs beyond `floor` (each the figure or floor of some pair, by name) for
// each of the `units` it does more, named by `unitName`, from the medians of their turns.
bool perUnit(std::string figure, std::string floor, double units, std::string unitName);

// Registers `turns` turns of every declared pair with Google Benchmark (the program's main does,
// with the repetition count it was given).
void registerTurns(int turns);

// Takes the time of a run when it is a turn of a pair (wall-clock time per iteration, in the
// run's unit); false for other runs.
bool record(const benchmark::BenchmarkReporter::Run& run);

// Prints every pair's medians and the median of its per-turn ratios.
void report(std::FILE* out);

} // namespace interleaved

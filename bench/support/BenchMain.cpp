#include "FloorReporter.h"
#include "Interleaved.h"

#include <benchmark/benchmark.h>

#if defined(YM_BENCH_WIDGETS)
#include <QApplication>
using App = QApplication;
#elif defined(YM_BENCH_GUI)
#include <QGuiApplication>
using App = QGuiApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool given(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    }
    return false;
}

} // namespace

// Unless the command line says otherwise, every benchmark is repeated nine times and the console
// shows the aggregates (mean, median, spread) rather than each repetition; pairs measured by
// turns (Interleaved.h) take as many turns.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    static char repetitions[] = "--benchmark_repetitions=9";
    static char aggregatesOnly[] = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    if (!given(argc, argv, "--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!given(argc, argv, "--benchmark_display_aggregates_only") && !given(argc, argv, "--benchmark_report_aggregates_only"))
        args.push_back(aggregatesOnly);
    // Pairs measured by turns take one turn per repetition.
    int turns = 9;
    constexpr char kRepetitionsFlag[] = "--benchmark_repetitions=";
    for (const char* arg : args) {
        if (std::strncmp(arg, kRepetitionsFlag, sizeof kRepetitionsFlag - 1) == 0)
            turns = std::max(1, std::atoi(arg + sizeof kRepetitionsFlag - 1));
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    interleaved::registerTurns(turns);
    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

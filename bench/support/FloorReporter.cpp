#include "FloorReporter.h"

#include "Interleaved.h"

#include <cstdio>

#include <unistd.h>

// Colours only on a terminal, as Google Benchmark's own console report.
FloorReporter::FloorReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular)
{
}

void FloorReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        interleaved::record(run);
}

void FloorReporter::Finalize()
{
    ConsoleReporter::Finalize();
    interleaved::report(stdout);
    std::fflush(stdout);
}

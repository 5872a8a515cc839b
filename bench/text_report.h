// SPDX-License-Identifier: MIT
// The benchmark's output: plain text, one figure a line, the median over the runs with the
// spread of the runs beside it and the target where there is one, then a line per run.
#ifndef KORVANE_BENCH_TEXT_REPORT_H
#define KORVANE_BENCH_TEXT_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "bench/download_run.h"
#include "bench/run_figures.h"

namespace bench {

struct CountedRun {
    RunRecord record;
    RunFigures figures;
};

struct ModeResult {
    std::string title;
    std::string tag;  // its name in the table of runs
    bool paced = true;
    bool program = true;  // the program's own dialog, or the bare host
    int runs = 0;
    std::vector<CountedRun> counted;    // the runs that went as they should
    std::vector<std::string> failures;  // why each of the others does not count
};

struct BenchContext {
    int runs = 0;
    RunSetup setup;
    double loadBefore = -1;  // 1-minute load averages of the machine
    double loadAfter = -1;
};

void PrintHeader(std::ostream& out, const BenchContext& context);
// Returns whether every run counted and every target the mode has was met. `bare` is the bare
// host on the same line, which some targets are set against; null when there is none.
bool PrintMode(std::ostream& out, const ModeResult& mode, const ModeResult* bare);
// The program while it syncs, per second of syncing. Returns whether the target was met.
bool PrintSyncing(std::ostream& out, const std::vector<SyncRecord>& records, int runs);
// A line for each run of the program.
void PrintRuns(std::ostream& out, const std::vector<ModeResult>& modes);

}  // namespace bench

#endif

// SPDX-License-Identifier: MIT
// One run of `korvane-cli station`, the real program in a process of its own, against a
// production line on every port: korvane-devsim playing board after board (--boards) at
// 19200 baud, paced in this process, with a swap gap between them.
//
// A port's pace is the time from one board's closing frame to the next's, on its fixture's
// clock. The line's limit for the same board is what no host can beat: the swap gap, one sync
// byte, the greeting, then every byte the board's download put on the line and the device's
// own time, as the download benchmark counts them (run_figures.h).
#ifndef KORVANE_BENCH_CLI_STATION_BENCH_RUN_H
#define KORVANE_BENCH_CLI_STATION_BENCH_RUN_H

#include <chrono>
#include <string>
#include <vector>

#include "bench/cli/launcher.h"
#include "bench/cli/processors.h"
#include "tools/devsim/wire.h"

namespace bench {

struct StationLine {
    int ports = 1;
    int boards = 5;  // on each port
    std::chrono::milliseconds gap{500};
    // Each fixture's replies held back a random time below this, each fixture drawing its own:
    // the ports' bytes arrive out of step, as on a real line. Ports in step flatter the host,
    // whose every wake would serve them all at once.
    std::chrono::microseconds jitter{520};
    const Processors* processors = nullptr;  // where the program runs, apart from the line
    // With more than 0, the station serves its live page and this many clients follow it.
    int pageClients = 0;
};

struct StationRun {
    std::vector<double> periodsMs;  // one board's end to the next's, every port, every board
    std::vector<double> limitsMs;   // the line's limit of the same boards
    // Where a board's time beyond the limit goes: from the board going in to the first bit of
    // the sync byte it answers, and the host's turnarounds over its download.
    std::vector<double> syncWaitsMs;
    std::vector<double> turnaroundsMs;
    std::vector<double> lateMs;  // how late the simulated line put each byte out
    double wallMs = 0;           // the process, start to exit
    double cpuMs = 0;            // its user and system time
    int boards = 0;              // boards flashed in all
    long pageStates = 0;         // states the page clients received, all together
    std::string failure;         // why the run does not count; empty when it went right
};

// The station as `launcher` starts it; the CPU time counts what the launcher's helper (Wine's
// server) spent for the run.
StationRun RunStationOnce(Launcher& launcher, const std::string& imagePath,
                          const devsim::Bytes& image, const StationLine& line);

}  // namespace bench

#endif

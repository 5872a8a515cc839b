// SPDX-License-Identifier: MIT
// One run of korvane-cli, the real program in a process of its own, against simulated devices
// paced at 19200 baud: one port or many at once. The figures of each port come from its
// device's record, the time and CPU of the whole run from the process.
#ifndef KORVANE_BENCH_CLI_CLI_BENCH_RUN_H
#define KORVANE_BENCH_CLI_CLI_BENCH_RUN_H

#include <chrono>
#include <string>
#include <vector>

#include "bench/cli/launcher.h"
#include "bench/cli/processors.h"
#include "bench/run_figures.h"
#include "tools/devsim/wire.h"

namespace bench {

struct CliRun {
    std::vector<RunFigures> ports;  // one per board, in --port order
    std::vector<double> lateMs;     // how late the simulated devices put each byte out
    double wallMs = 0;              // the process, from its start to its exit
    double cpuMs = 0;               // user and system time of the process
    std::string failure;            // why the run does not count; empty when it went right
};

// korvane-cli as `launcher` starts it; `imagePath` holds `image`. The CPU time counts what the
// launcher's helper (Wine's server) spent for the run. Each device holds its replies back a
// random time below `jitter`, drawn from a seed of its own, so that the ports are out of step.
CliRun RunCliOnce(Launcher& launcher, const std::string& imagePath, const devsim::Bytes& image,
                  int ports, std::chrono::microseconds jitter, const Processors& processors);

}  // namespace bench

#endif

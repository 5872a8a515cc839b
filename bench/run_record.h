// SPDX-License-Identifier: MIT
// What one benchmark run was set up with and what came of it: the device's record of the
// download, the moment the run ended on the host and what the run cost.
#ifndef KORVANE_BENCH_RUN_RECORD_H
#define KORVANE_BENCH_RUN_RECORD_H

#include <chrono>
#include <string>

#include "tools/devsim/report.h"

namespace bench {

struct RunSetup {
    bool paced = true;  // the device paces every byte at 19200 baud
    // Sync bytes the device takes before it greets: enough to see the sync timer's period.
    int syncsBeforeGreeting = 30;
    // The device's pause before the frame after the last echo. Without one, an unpaced device
    // writes it together with the echo, and a host drops bytes behind a frame it has answered.
    std::chrono::milliseconds finalDelay{2};
};

struct CpuShares {
    double wallMs = 0;       // the host's clock over the same span
    double processMs = 0;    // every thread of the process
    double uiMs = 0;         // the program's UI thread
    double workerMs = 0;     // threads that started with the run: the receive worker
    double simulatorMs = 0;  // the simulated device's thread, which shares the process
};

// What the program spends while it sends sync bytes to a device that does not answer: a user
// has pressed the start button and has not switched the board on yet.
struct SyncRecord {
    CpuShares cpu;        // over the window measured
    std::string failure;  // empty when the window was measured as it should
};

struct RunRecord {
    RunSetup setup;
    double byteMs = 0;  // line time of one byte; 0 when unpaced
    devsim::Download download;
    bool boxSeen = false;
    std::string boxText;
    double boxMs = 0;  // the run's end on the device's clock: the final box, or the closing write
    CpuShares cpu;     // from the press of the start button to the final box
    long peakRssKb = 0;
    std::string failure;  // why the run does not count; empty when it went as it should
};

}  // namespace bench

#endif

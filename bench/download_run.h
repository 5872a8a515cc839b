// SPDX-License-Identifier: MIT
// One complete download as a user makes it: the simulated device comes up on a fresh
// pseudo-terminal that COM 1 names, the start button is pressed on the program's own main
// dialog, and the run ends at the final message box. What the device recorded, when the box
// opened and what the run cost come back in a RunRecord.
#ifndef KORVANE_BENCH_DOWNLOAD_RUN_H
#define KORVANE_BENCH_DOWNLOAD_RUN_H

#include <sys/types.h>

#include <chrono>
#include <set>
#include <string>

#include "bench/simulated_line.h"
#include "bench/ui_watcher.h"
#include "platform/win32/api/windef.h"

namespace bench {

// Why a finished download does not count: not the whole image, a fault the device saw, or not
// every host frame; empty when it counts.
std::string CheckDownload(const devsim::Download& download);

class DownloadRun {
public:
    DownloadRun(HWND dialog, UiWatcher* watcher) : dialog_(dialog), watcher_(watcher) {}

    RunRecord Run(const RunSetup& setup, const devsim::Bytes& image);
    // Starts a run against a device that never greets, measures `windowMs` of its syncing after
    // `settleMs`, and stops it.
    SyncRecord Syncing(const devsim::Bytes& image, int settleMs, int windowMs);

private:
    struct CpuMark {
        std::chrono::steady_clock::time_point when;
        double processMs = 0;
        double uiMs = 0;
        double simulatorMs = 0;
        double runThreadsMs = 0;  // threads that started with the run: the receive worker
    };
    CpuMark Mark(pid_t simulator) const;
    CpuShares Since(const CpuMark& start, pid_t simulator) const;
    bool ClickIfEnabled(int id);
    bool PressStartAndWait(const SimulatedLine& line, RunRecord* record);
    void NoteBoxShown(const BoxSeen& seen, const SimulatedLine& line, const CpuMark& start,
                      RunRecord* record);
    bool WaitForFinalBox(int timeoutMs);

    HWND dialog_;
    UiWatcher* watcher_;
    std::set<pid_t> threadsBeforeRun_;
};

}  // namespace bench

#endif

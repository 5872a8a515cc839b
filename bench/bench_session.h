// SPDX-License-Identifier: MIT
// The whole benchmark inside the program's main dialog: the image is chosen once through the
// add-file button, then every run of each kind is made in turn and the dialog is closed.
#ifndef KORVANE_BENCH_BENCH_SESSION_H
#define KORVANE_BENCH_BENCH_SESSION_H

#include <string>
#include <vector>

#include "bench/text_report.h"
#include "bench/ui_watcher.h"
#include "tools/devsim/wire.h"

namespace bench {

class BenchSession {
public:
    BenchSession(int runs, devsim::Bytes image, UiWatcher* watcher)
        : runs_(runs), image_(std::move(image)), watcher_(watcher) {}

    // To be called inside the main dialog's modal loop; closes the dialog when done.
    void Run();

    const std::vector<ModeResult>& Modes() const { return modes_; }
    const std::vector<SyncRecord>& Syncing() const { return syncing_; }
    int Runs() const { return runs_; }
    const std::string& SetupError() const { return setupError_; }
    static RunSetup Setup(bool paced);

private:
    bool ChooseImage(HWND dialog);
    ModeResult RunMode(HWND dialog, ModeResult mode);
    void MeasureSyncing(HWND dialog);

    int runs_;
    devsim::Bytes image_;
    UiWatcher* watcher_;
    std::vector<ModeResult> modes_;
    std::vector<SyncRecord> syncing_;
    std::string setupError_;
};

}  // namespace bench

#endif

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
        : m_runs(runs), m_image(std::move(image)), m_watcher(watcher) {}

    // To be called inside the main dialog's modal loop; closes the dialog when done.
    void Run();

    const std::vector<ModeResult>& Modes() const { return m_modes; }
    const std::vector<SyncRecord>& Syncing() const { return m_syncing; }
    int Runs() const { return m_runs; }
    const std::string& SetupError() const { return m_setupError; }
    static RunSetup Setup(bool paced);

private:
    bool ChooseImage(HWND dialog);
    ModeResult RunMode(HWND dialog, ModeResult mode);
    void MeasureSyncing(HWND dialog);

    int m_runs;
    devsim::Bytes m_image;
    UiWatcher* m_watcher;
    std::vector<ModeResult> m_modes;
    std::vector<SyncRecord> m_syncing;
    std::string m_setupError;
};

}  // namespace bench

#endif

// SPDX-License-Identifier: MIT
#include "bench/bench_session.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <iostream>

#include "bench/bare_host.h"
#include "bench/download_run.h"
#include "platform/afx/cdialog.h"
#include "platform/afx/cwinapp.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/api/winuser.h"
#include "res/resource.h"
#include "tools/pump/pump_until.h"

namespace bench {
namespace {

constexpr int kDialogTimeoutMs = 10000;
// The syncing window: after the worker has come up, two seconds of a wait for the chip.
constexpr int kSyncSettleMs = 300;
constexpr int kSyncWindowMs = 2000;

// Fills in what describes a mode; RunMode adds the run count and the results.
ModeResult Mode(const char* title, const char* tag, bool paced, bool program) {
    ModeResult mode;
    mode.title = title;
    mode.tag = tag;
    mode.paced = paced;
    mode.program = program;
    return mode;
}

// Null while there is no main window, or when it is not a CDialog.
CDialog* MainDialog() {
    return dynamic_cast<CDialog*>(AfxGetMainWnd());
}

// InitInstance sets the main window before DoModal creates it, so a non-null dialog alone does not
// suffice: its widget must exist and be visible.
bool DialogIsUp() {
    CDialog* dialog = MainDialog();
    QWidget* widget = dialog ? win32::WidgetOf(dialog->m_hWnd) : nullptr;
    return widget && widget->isVisible();
}

}  // namespace

RunSetup BenchSession::Setup(bool paced) {
    RunSetup setup;
    setup.paced = paced;
    return setup;
}

void BenchSession::Run() {
    if (!pump::PumpUntil(DialogIsUp, kDialogTimeoutMs)) {
        setupError_ = "the main dialog did not come up";
        return;
    }
    CDialog* dialog = MainDialog();
    // On failure ChooseImage has already set setupError_, and the dialog is closed with no mode
    // measured.
    if (ChooseImage(dialog->m_hWnd)) {
        const HWND hwnd = dialog->m_hWnd;
        // These four calls fix the order of modes_: the program's paced and unpaced runs, then the
        // same two of the bare host.
        modes_.push_back(
            RunMode(hwnd, Mode("the program, paced at 19200 baud", "paced", true, true)));
        modes_.push_back(RunMode(
            hwnd, Mode("the program, unpaced: the software's own limit", "unpaced", false, true)));
        modes_.push_back(RunMode(hwnd, Mode("a bare host (korvane-cli's run alone, spinning on "
                                            "the line), paced: the floor that pty and device set",
                                            "bare", true, false)));
        modes_.push_back(RunMode(hwnd, Mode("a bare host, unpaced", "bare-u", false, false)));
        MeasureSyncing(hwnd);
    }
    // Ends the modal loop that Run was called in, so DoModal returns to InitInstance.
    dialog->EndDialog(IDCANCEL);
}

// The add-file button opens the file dialog, which the watcher answers with the image.
bool BenchSession::ChooseImage(HWND dialog) {
    auto* button =
        qobject_cast<QAbstractButton*>(win32::WidgetOf(GetDlgItem(dialog, IDC_BTN_ADDFILE)));
    if (button)
        button->click();
    // OnInitDialog leaves the start button disabled, so its state after the click tells whether
    // the image was taken. A missing add-file button ends here too.
    if (!IsWindowEnabled(GetDlgItem(dialog, IDC_BTN_START))) {
        setupError_ = "the image was not taken: the start button stays disabled";
        return false;
    }
    return true;
}

// A failed syncing run stays in syncing_ with its failure text, unlike in RunMode, where failures
// are kept apart.
void BenchSession::MeasureSyncing(HWND dialog) {
    DownloadRun runner(dialog, watcher_);
    for (int i = 0; i < runs_; ++i) {
        syncing_.push_back(runner.Syncing(image_, kSyncSettleMs, kSyncWindowMs));
        const std::string& failure = syncing_.back().failure;
        std::cerr << "sync run " << i + 1 << " of " << runs_ << ": "
                  << (failure.empty() ? "done" : failure) << std::endl;
    }
}

// Makes runs_ attempts and repeats none that fails: with 5 runs and 1 failure, counted gets 4
// entries and failures 1.
ModeResult BenchSession::RunMode(HWND dialog, ModeResult mode) {
    mode.runs = runs_;
    DownloadRun runner(dialog, watcher_);
    for (int i = 0; i < runs_; ++i) {
        const RunSetup setup = Setup(mode.paced);
        RunRecord record = mode.program ? runner.Run(setup, image_) : RunBareHost(setup, image_);
        std::cerr << mode.tag << " run " << i + 1 << " of " << runs_ << ": "
                  << (record.failure.empty() ? "done" : record.failure) << std::endl;
        if (!record.failure.empty()) {
            mode.failures.push_back(record.failure);
            continue;
        }
        // The figures are computed first, because the next line moves the record away.
        RunFigures figures = ComputeFigures(record);
        mode.counted.push_back({std::move(record), std::move(figures)});
    }
    return mode;
}

}  // namespace bench

// SPDX-License-Identifier: MIT
#include "bench/bench_session.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <iostream>

#include "bench/bare_host.h"
#include "bench/download_run.h"
#include "platform/afx/cdialog.h"
#include "platform/afx/cwinapp.h"
#include "platform/win32/user/window_table.h"
#include "platform/win32/api/winuser.h"
#include "res/resource.h"
#include "tools/pump/pump_until.h"

namespace bench {
namespace {

constexpr int kDialogTimeoutMs = 10000;
// The syncing window: after the worker has come up, two seconds of a wait for the chip.
constexpr int kSyncSettleMs = 300;
constexpr int kSyncWindowMs = 2000;

ModeResult Mode(const char* title, const char* tag, bool paced, bool program) {
    ModeResult mode;
    mode.title = title;
    mode.tag = tag;
    mode.paced = paced;
    mode.program = program;
    return mode;
}

CDialog* MainDialog() {
    return dynamic_cast<CDialog*>(AfxGetMainWnd());
}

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
        m_setupError = "the main dialog did not come up";
        return;
    }
    CDialog* dialog = MainDialog();
    if (ChooseImage(dialog->m_hWnd)) {
        const HWND hwnd = dialog->m_hWnd;
        m_modes.push_back(
            RunMode(hwnd, Mode("the program, paced at 19200 baud", "paced", true, true)));
        m_modes.push_back(RunMode(
            hwnd, Mode("the program, unpaced: the software's own limit", "unpaced", false, true)));
        m_modes.push_back(
            RunMode(hwnd, Mode("a bare host (the engine alone, spinning on the line), "
                               "paced: the floor that pty and device set",
                               "bare", true, false)));
        m_modes.push_back(RunMode(hwnd, Mode("a bare host, unpaced", "bare-u", false, false)));
        MeasureSyncing(hwnd);
    }
    dialog->EndDialog(IDCANCEL);
}

// The add-file button opens the file dialog, which the watcher answers with the image.
bool BenchSession::ChooseImage(HWND dialog) {
    auto* button =
        qobject_cast<QAbstractButton*>(win32::WidgetOf(GetDlgItem(dialog, IDC_BTN_ADDFILE)));
    if (button)
        button->click();
    if (!IsWindowEnabled(GetDlgItem(dialog, IDC_BTN_START))) {
        m_setupError = "the image was not taken: the start button stays disabled";
        return false;
    }
    return true;
}

void BenchSession::MeasureSyncing(HWND dialog) {
    DownloadRun runner(dialog, m_watcher);
    for (int i = 0; i < m_runs; ++i) {
        m_syncing.push_back(runner.Syncing(m_image, kSyncSettleMs, kSyncWindowMs));
        const std::string& failure = m_syncing.back().failure;
        std::cerr << "sync run " << i + 1 << " of " << m_runs << ": "
                  << (failure.empty() ? "done" : failure) << std::endl;
    }
}

ModeResult BenchSession::RunMode(HWND dialog, ModeResult mode) {
    mode.runs = m_runs;
    DownloadRun runner(dialog, m_watcher);
    for (int i = 0; i < m_runs; ++i) {
        const RunSetup setup = Setup(mode.paced);
        RunRecord record = mode.program ? runner.Run(setup, m_image) : RunBareHost(setup, m_image);
        std::cerr << mode.tag << " run " << i + 1 << " of " << m_runs << ": "
                  << (record.failure.empty() ? "done" : record.failure) << std::endl;
        if (!record.failure.empty()) {
            mode.failures.push_back(record.failure);
            continue;
        }
        RunFigures figures = ComputeFigures(record);
        mode.counted.push_back({std::move(record), std::move(figures)});
    }
    return mode;
}

}  // namespace bench

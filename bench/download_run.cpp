// SPDX-License-Identifier: MIT
#include "bench/download_run.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <limits>

#include "bench/process_usage.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/api/winuser.h"
#include "res/resource.h"

namespace bench {
namespace {

// Drives the program's dialog by button clicks inside nested event loops and turns each run into a
// record. Run starts the simulated line, names its port in the environment, clicks start and
// waits; the watcher's callbacks note the first box and end the wait, and the device's own record
// is checked last. Syncing takes the same way in but measures a fixed window instead of waiting
// for a box. threadsBeforeRun_ is shared by every CPU mark and has to be taken before the click,
// and the calls belong on the UI thread, whose time is counted as uiMs.
constexpr int kFinalBoxTimeoutMs = 60000;  // well past the watchdog's 10 s
constexpr char kSuccessText[] = "下载完成！校验无误！";
constexpr size_t kHostFramesPerRun = 49;  // 8 of the handshake, 40 of data, the closing one

// A thread that has ended is no longer listed and adds nothing, so the closing mark has to be
// taken while the run's threads still live.
double CpuOfThreadsSince(const std::set<pid_t>& before) {
    double ms = 0;
    for (pid_t tid : LiveThreads()) {
        if (before.count(tid) == 0)
            ms += ThreadCpuMs(tid);
    }
    return ms;
}

// Pumps the UI for a while, as the program's own loop would.
void PumpFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

std::string CheckDownload(const devsim::Download& d) {
    if (!d.completed)
        return "the device did not get the whole image";
    if (!d.violations.empty())
        return "the device saw a fault: " + d.violations.front().detail;
    if (d.frames.size() != kHostFramesPerRun) {
        return std::to_string(d.frames.size()) + " host frames";
    }
    return "";
}

DownloadRun::CpuMark DownloadRun::Mark(pid_t simulator) const {
    return {std::chrono::steady_clock::now(), ProcessCpuMs(), ThreadCpuMs(CurrentThread()),
            ThreadCpuMs(simulator), CpuOfThreadsSince(threadsBeforeRun_)};
}

CpuShares DownloadRun::Since(const CpuMark& start, pid_t simulator) const {
    const CpuMark now = Mark(simulator);
    CpuShares cpu;
    cpu.wallMs = std::chrono::duration<double, std::milli>(now.when - start.when).count();
    cpu.processMs = now.processMs - start.processMs;
    cpu.uiMs = now.uiMs - start.uiMs;
    cpu.simulatorMs = now.simulatorMs - start.simulatorMs;
    cpu.workerMs = now.runThreadsMs - start.runThreadsMs;
    return cpu;
}

SyncRecord DownloadRun::Syncing(const devsim::Bytes& image, int settleMs, int windowMs) {
    RunSetup setup;
    setup.syncsBeforeGreeting = std::numeric_limits<int>::max();
    SimulatedLine line(setup, image);
    SyncRecord record;
    record.failure = line.Start().failure;
    if (!record.failure.empty())
        return record;
    setenv("KORVANE_COM1", line.PortPath().c_str(), 1);
    threadsBeforeRun_ = LiveThreads();
    if (!ClickIfEnabled(IDC_BTN_START)) {
        record.failure = "the start button cannot be pressed";
        return record;
    }
    // Lets the start of the run pass first, so that its cost stays out of the measured window.
    PumpFor(settleMs);
    const CpuMark start = Mark(line.Thread());
    PumpFor(windowMs);
    record.cpu = Since(start, line.Thread());
    if (!ClickIfEnabled(IDC_BTN_STOP))
        record.failure = "the stop button cannot be pressed";
    line.Finish();
    return record;
}

RunRecord DownloadRun::Run(const RunSetup& setup, const devsim::Bytes& image) {
    SimulatedLine line(setup, image);
    RunRecord record = line.Start();
    if (!record.failure.empty())
        return record;
    setenv("KORVANE_COM1", line.PortPath().c_str(), 1);
    const bool ended = PressStartAndWait(line, &record);
    record.download = line.Finish();
    record.peakRssKb = PeakResidentKb();
    // A start button that could not be pressed also gives ended == false; returning here keeps
    // that reason from being overwritten by "no final message".
    if (!record.failure.empty())
        return record;
    if (!ended) {
        record.failure = "no final message";
    } else if (record.boxText != kSuccessText) {
        record.failure = "final message: " + record.boxText;
    } else {
        record.failure = CheckDownload(record.download);
    }
    return record;
}

bool DownloadRun::ClickIfEnabled(int id) {
    // The cast gives null when the control is missing or is no button. The enabled state is tested
    // because click() on a disabled button does nothing and reports nothing.
    auto* button = qobject_cast<QAbstractButton*>(win32::WidgetOf(GetDlgItem(dialog_, id)));
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool DownloadRun::PressStartAndWait(const SimulatedLine& line, RunRecord* record) {
    // Taken after the line has started, so threads it has made by now are not counted as the run's
    // own.
    threadsBeforeRun_ = LiveThreads();
    const CpuMark start = Mark(line.Thread());
    // Registered before the click, so that a box raised while the click is still being handled is
    // noted too.
    watcher_->OnBoxShown([&](const BoxSeen& seen) { NoteBoxShown(seen, line, start, record); });
    if (!ClickIfEnabled(IDC_BTN_START)) {
        watcher_->OnBoxShown(nullptr);
        record->failure = "the start button cannot be pressed";
        return false;
    }
    const bool ended = WaitForFinalBox(kFinalBoxTimeoutMs);
    // The callback holds references to this call's locals and must not outlive them, hence the
    // reset on both ways out.
    watcher_->OnBoxShown(nullptr);
    if (!ended)
        ClickIfEnabled(IDC_BTN_STOP);  // so that the next run can start
    return ended;
}

void DownloadRun::NoteBoxShown(const BoxSeen& seen, const SimulatedLine& line, const CpuMark& start,
                               RunRecord* record) {
    // Only the first box counts: a later one would otherwise replace its text, time and CPU
    // shares.
    if (record->boxSeen)
        return;
    record->boxSeen = true;
    record->boxText = seen.text;
    record->boxMs = line.DeviceMs(seen.shown);
    record->cpu = Since(start, line.Thread());
}

// Until the box has gone again and the handler that raised it has returned: the loop below is
// left only once control comes back to it.
bool DownloadRun::WaitForFinalBox(int timeoutMs) {
    QEventLoop loop;
    bool closed = false;
    watcher_->OnBoxClosed([&] {
        closed = true;
        loop.quit();
    });
    // With the loop as its context the timer dies with it, so a box closed early leaves no late
    // quit behind. On a timeout closed stays false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    watcher_->OnBoxClosed(nullptr);
    return closed;
}

}  // namespace bench

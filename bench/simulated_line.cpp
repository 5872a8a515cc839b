// SPDX-License-Identifier: MIT
#include "bench/simulated_line.h"

#include <set>

#include "bench/line_pace.h"
#include "bench/process_usage.h"

namespace bench {
namespace {

// The longest Finish waits for the download to close. The outcome of that wait is not looked at,
// so once the time is up the device is stopped all the same.
constexpr auto kDeviceRecordTimeout = std::chrono::seconds(2);

devsim::Options DeviceOptions(const RunSetup& setup, const devsim::Bytes& image) {
    devsim::Options options;
    options.pace_baud = setup.paced ? kPaceBaud : 0;
    options.syncs_before_greeting = setup.syncsBeforeGreeting;
    options.final_delay = setup.finalDelay;
    options.expected_image = image;
    return options;
}

// The thread a call started: the one in `after` that was not in `before`.
pid_t NewThread(const std::set<pid_t>& before, const std::set<pid_t>& after) {
    // The set yields ids in ascending order, so of several new threads the lowest id wins: {10,
    // 11} before and {10, 11, 14, 15} after give 14.
    for (pid_t tid : after) {
        if (before.count(tid) == 0)
            return tid;
    }
    return 0;
}

// Judges the newest download alone; before the first one there is nothing to close, so the wait
// goes on.
bool DownloadClosed(const devsim::Report& report) {
    return !report.downloads.empty() && report.downloads.back().end != devsim::EndReason::kNone;
}

}  // namespace

double ByteMs(const RunSetup& setup) {
    return setup.paced ? kPacedByteMs : 0;
}

SimulatedLine::SimulatedLine(const RunSetup& setup, const devsim::Bytes& image)
    : setup_(setup), device_(std::make_unique<devsim::Simulator>(DeviceOptions(setup, image))) {}

RunRecord SimulatedLine::Start() {
    RunRecord record;
    record.setup = setup_;
    record.byteMs = ByteMs(setup_);
    // Listed before the device starts, since its thread is found as the difference between the two
    // lists.
    const std::set<pid_t> before = LiveThreads();
    // Taken before the device's clock starts: host moments come out late, never early.
    epoch_ = std::chrono::steady_clock::now();
    std::string error;
    if (!device_->Start(&error)) {
        record.failure = "the simulated device did not start: " + error;
        return record;
    }
    thread_ = NewThread(before, LiveThreads());
    return record;
}

double SimulatedLine::DeviceMs(std::chrono::steady_clock::time_point moment) const {
    return std::chrono::duration<double, std::milli>(moment - epoch_).count();
}

devsim::Download SimulatedLine::Finish() {
    device_->WaitUntil(DownloadClosed, kDeviceRecordTimeout);
    device_->Stop();
    // The first download marked as started counts, even when later ones follow; with none, the
    // empty record makes ComputeFigures return zeros.
    for (const devsim::Download& download : device_->Snapshot().downloads) {
        if (download.Started())
            return download;
    }
    return {};
}

}  // namespace bench

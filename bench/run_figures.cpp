// SPDX-License-Identifier: MIT
#include "bench/run_figures.h"

#include <algorithm>

namespace bench {
namespace {

using devsim::Download;

// The end of the line's last use by the device before `moment`: a reply.
double DeviceDoneBefore(const Download& d, double moment) {
    double done = 0;
    for (const devsim::ReplyRecord& reply : d.replies) {
        if (reply.time_ms < moment)
            done = std::max(done, reply.time_ms);
    }
    return done;
}

// The end of the host's last use of the line before `moment`: a frame, or a sync byte that may
// have held the line up to that very moment.
double HostDoneBefore(const Download& d, double moment) {
    double done = 0;
    for (const devsim::FrameRecord& frame : d.frames) {
        if (frame.time_ms < moment)
            done = std::max(done, frame.time_ms);
    }
    for (double sync : d.sync_ms) {
        if (sync <= moment)
            done = std::max(done, sync);
    }
    return done;
}

std::vector<double> Turnarounds(const Download& d, double byteMs) {
    std::vector<double> turnarounds;
    for (const devsim::FrameRecord& frame : d.frames) {
        const double began = frame.first_ms - byteMs;
        const double lineFree =
            std::max(DeviceDoneBefore(d, frame.first_ms), HostDoneBefore(d, began));
        turnarounds.push_back(std::max(0.0, began - lineFree));
    }
    return turnarounds;
}

// The syncs the device took before greeting, but the first: the device looks for a host on a
// closed line only every 20 ms, so the first sync's arrival is when it looked.
std::vector<double> SyncPeriods(const Download& d, int syncsTaken) {
    std::vector<double> periods;
    const size_t count = std::min(d.sync_ms.size(), static_cast<size_t>(std::max(syncsTaken, 0)));
    for (size_t i = 2; i < count; ++i)
        periods.push_back(d.sync_ms[i] - d.sync_ms[i - 1]);
    return periods;
}

// Every byte after `from` in either direction, and the device's time from the line's last use
// (what it answers, or its own frame before: the echo before the frame after the last echo) to
// the first bit of its answer.
void CountLineUse(const Download& d, double byteMs, double from, RunFigures* figures) {
    for (const devsim::FrameRecord& frame : d.frames)
        figures->lineBytes += frame.bytes.size();
    for (double sync : d.sync_ms) {
        if (sync > from)
            ++figures->lineBytes;
    }
    for (const devsim::ReplyRecord& reply : d.replies) {
        if (reply.time_ms <= from)
            continue;
        figures->lineBytes += reply.written.size();
        const double began = reply.time_ms - static_cast<double>(reply.written.size()) * byteMs;
        const double lineFree = std::max(HostDoneBefore(d, began), DeviceDoneBefore(d, began));
        figures->deviceMs += std::max(0.0, began - lineFree);
    }
    figures->lineMs = static_cast<double>(figures->lineBytes) * byteMs;
    figures->limitMs = figures->lineMs + figures->deviceMs;
}

}  // namespace

RunFigures ComputeFigures(const RunRecord& record) {
    RunFigures figures;
    const Download& d = record.download;
    if (d.frames.empty())
        return figures;
    const double byteMs = record.byteMs;
    const double start = d.frames.front().first_ms - byteMs;
    const devsim::FrameRecord& closing = d.frames.back();
    figures.boxLatencyMs = std::max(0.0, record.boxMs - (closing.first_ms - byteMs));
    figures.elapsedMs = closing.time_ms + figures.boxLatencyMs - start;
    CountLineUse(d, byteMs, start, &figures);
    if (byteMs > 0 && figures.limitMs > 0)
        figures.ratio = figures.elapsedMs / figures.limitMs;
    figures.turnaroundsMs = Turnarounds(d, byteMs);
    figures.syncPeriodsMs = SyncPeriods(d, record.setup.syncsBeforeGreeting);
    return figures;
}

}  // namespace bench

// SPDX-License-Identifier: MIT
#include "tools/devsim/report.h"

#include "tools/devsim/exit_codes.h"

namespace devsim {

// Names the end reasons, counts over a report and turns it into an exit status. The counts are
// worked out from the records on each call, so whoever changes a download or board has no totals
// to keep in step.
const char* EndReasonId(EndReason reason) {
    switch (reason) {
        case EndReason::kNone:
            return "running";
        case EndReason::kClosingFrame:
            return "closing_frame";
        case EndReason::kLineClosed:
            return "line_closed";
        case EndReason::kHostStartedOver:
            return "host_started_over";
        case EndReason::kHostGaveUp:
            return "host_gave_up";
        case EndReason::kStopped:
            return "stopped";
    }
    return "running";
}

int Report::CompletedCount() const {
    int count = 0;
    for (const Download& download : downloads) {
        count += download.completed ? 1 : 0;
    }
    return count;
}

// Counts boards whose download failed as well as those that completed.
int Report::BoardsEnded() const {
    int count = 0;
    for (const BoardRecord& board : boards) {
        count += board.ended ? 1 : 0;
    }
    return count;
}

size_t Report::FrameCount() const {
    size_t count = 0;
    for (const Download& download : downloads) {
        count += download.frames.size();
    }
    return count;
}

size_t Report::ViolationCount() const {
    size_t count = 0;
    for (const Download& download : downloads) {
        count += download.violations.size();
    }
    return count;
}

// Violations are tested first, so they decide the status even when a download is also unfinished.
// An empty report is incomplete.
int ReportExitCode(const Report& report) {
    if (report.ViolationCount() != 0) {
        return kExitViolations;
    }
    for (const Download& download : report.downloads) {
        // A download with sync bytes but no frame is passed over, while one that is still running
        // after its first frame makes the result incomplete, even beside a completed one.
        if (download.Started() && !download.completed) {
            return kExitIncomplete;
        }
    }
    return report.CompletedCount() > 0 ? kExitComplete : kExitIncomplete;
}

}  // namespace devsim

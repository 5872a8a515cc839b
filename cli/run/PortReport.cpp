// SPDX-License-Identifier: MIT
#include "cli/run/PortReport.h"

#include <cstdio>

namespace cli {
namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string Blocks(int count) {
    return std::to_string(count) + "/" + std::to_string(BLOCK_COUNT);
}

}  // namespace

Outcome OutcomeOf(const PortReport& report) {
    if (report.cannotOpen)
        return Outcome::kCannotOpen;
    switch (report.status.phase) {
        case Phase::kConfirmed:
            return Outcome::kConfirmed;
        case Phase::kFailed:
            return Outcome::kFailed;
        case Phase::kNoGreeting:
            return Outcome::kNoGreeting;
        case Phase::kInterrupted:
            return Outcome::kInterrupted;
        default:
            return Outcome::kRunning;
    }
}

const char* OutcomeId(Outcome outcome) {
    switch (outcome) {
        case Outcome::kConfirmed:
            return "confirmed";
        case Outcome::kFailed:
            return "failed";
        case Outcome::kNoGreeting:
            return "no-greeting";
        case Outcome::kCannotOpen:
            return "cannot-open";
        case Outcome::kInterrupted:
            return "interrupted";
        case Outcome::kRunning:
            break;
    }
    return "running";
}

std::string DescribeState(const PortReport& report) {
    const RunStatus& status = report.status;
    switch (OutcomeOf(report)) {
        case Outcome::kConfirmed:
            return "confirmed " + Blocks(status.blocksConfirmed) + " blocks in " +
                   Seconds(status.seconds) + (status.reason.empty() ? "" : "; " + status.reason);
        case Outcome::kFailed:
            return "failed: " + status.reason;
        case Outcome::kNoGreeting:
            return "no greeting within " + Seconds(status.seconds);
        case Outcome::kCannotOpen:
            return "cannot open: " + status.reason;
        case Outcome::kInterrupted:
            return "interrupted after " + Blocks(status.blocksConfirmed) + " blocks";
        case Outcome::kRunning:
            break;
    }
    switch (status.phase) {
        case Phase::kResetting:
            return "resetting the board";
        case Phase::kWaiting:
            return "waiting for the chip";
        case Phase::kHandshake:
            return "handshake";
        case Phase::kTransfer:
        case Phase::kClosing:
            return "block " + Blocks(status.blocksConfirmed);
        default:
            return "opening";
    }
}

bool SameStage(const PortReport& before, const PortReport& after) {
    auto stage = [](const PortReport& report) {
        const Phase phase = report.status.phase;
        return report.cannotOpen          ? Phase::kFailed
               : phase == Phase::kClosing ? Phase::kTransfer
                                          : phase;
    };
    return stage(before) == stage(after) && before.cannotOpen == after.cannotOpen;
}

}  // namespace cli

// SPDX-License-Identifier: MIT
// Where one port stands, as the displays, the JSON report and the exit status see it.
#ifndef KORVANE_CLI_RUN_PORTREPORT_H
#define KORVANE_CLI_RUN_PORTREPORT_H

#include <optional>
#include <string>
#include <vector>

#include "cli/run/FlashRun.h"

namespace cli {

enum class Outcome { kRunning, kConfirmed, kFailed, kNoGreeting, kCannotOpen, kInterrupted };

struct PortReport {
    std::string port;    // as the user gave it
    std::string device;  // the device it names
    RunStatus status;
    bool cannotOpen = false;         // then status.reason says why
    std::optional<bool> lowLatency;  // what the open port's driver holds; unknown unopened
};

Outcome OutcomeOf(const PortReport& report);
// "confirmed", "failed", "no-greeting", "cannot-open", "interrupted", "running".
const char* OutcomeId(Outcome outcome);

// The state in words, for a display line: "handshake", "block 12/40", "failed: ...".
std::string DescribeState(const PortReport& report);
// Whether the state in words would change between the two (a block more does not count).
bool SameStage(const PortReport& before, const PortReport& after);

}  // namespace cli

#endif

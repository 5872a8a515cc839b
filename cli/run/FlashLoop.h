// SPDX-License-Identifier: MIT
// Many boards at once: every run in one loop, each on its own port, so one that waits or fails
// holds up nobody. The loop sleeps in one wait (serial_line's line_wait.h) until a port has
// bytes, room or a hang-up, the next deadline of any run comes, or a stop arrives; it never
// spins.
#ifndef KORVANE_CLI_RUN_FLASHLOOP_H
#define KORVANE_CLI_RUN_FLASHLOOP_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/link/PortLink.h"
#include "cli/run/FlashRun.h"
#include "cli/run/PortReport.h"
#include "cli/system/StopSource.h"

namespace cli {

struct PortSession {
    PortReport report;               // port and device names; the open failure, if any
    std::unique_ptr<PortLink> link;  // null when the port could not be opened
    std::unique_ptr<FlashRun> run;
    std::string holderWarning;  // another program has the port, as the flash starts
};

// What the loop does between two waits besides serving the runs: `flash` shows them and lets a
// finished board's port go; the station also starts the next board, takes a port back that
// was unplugged and keeps its log. A turn costs the keeper the ports served and its own that
// are due, not the ports it has.
class LoopKeeper {
public:
    virtual ~LoopKeeper() = default;
    // Before every wait.
    virtual void Show(TimePoint now) = 0;
    // After every turn. `served` are the sessions (by index into the loop's) whose runs were
    // called this turn, in order; the keeper looks after those and its own whose time has come,
    // and adds to `changed` every session it gave a new run or link or took one from, so that
    // the loop looks at it again. False ends the loop.
    virtual bool AfterTurn(TimePoint now, const std::vector<std::size_t>& served,
                           std::vector<std::size_t>* changed) = 0;
    // The next moment AfterTurn has something to do although no port stirs; max() for none.
    virtual TimePoint NextDeadline() const = 0;
};

// Serves the sessions' runs, each on its own port, until `keeper` ends the loop or a request to
// stop comes through `stops` (may be null): then every run is interrupted at once and the
// request's number (a signal's, from the tool's SignalWatch) returned. The sessions may change
// between turns, where the keeper says so: the loop sees a new run or link by its address, so a
// keeper puts a new run only where the last one had ended or where there was none on the turn
// before. 0 when the keeper ended it; -1 with `error` when the wait failed.
int RunLoop(const std::vector<PortSession*>& sessions, StopSource* stops, LoopKeeper& keeper,
            std::string* error);

// What `flash` shows of its ports: their reports, before every wait and once more when no run
// could start.
using ShowReports = std::function<void(const std::vector<PortReport>&)>;

// Starts every run that has a port and serves them all until each has ended, or until a
// request to stop comes through `stops` (may be null): then every run is interrupted at once
// and the request's number returned. 0 when all ended by themselves; -1 with `error` when the wait
// failed.
int RunAll(std::vector<PortSession>& sessions, StopSource* stops, const ShowReports& show,
           std::string* error);

// The reports of all sessions as they stand.
std::vector<PortReport> Reports(const std::vector<PortSession>& sessions, TimePoint now);

}  // namespace cli

#endif

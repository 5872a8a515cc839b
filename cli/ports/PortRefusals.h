// SPDX-License-Identifier: MIT
// Why a port is turned away before a run, beyond what the open itself reports, each with its
// text in one table; and the hint for a port we may not open.
#ifndef KORVANE_CLI_PORTS_PORTREFUSALS_H
#define KORVANE_CLI_PORTS_PORTREFUSALS_H

#include <string>
#include <vector>

#include "cli/link/PortOpener.h"
#include "platform/serial_ports/serial_ports.h"

namespace cli {

enum class PortRefusal {
    kNotATerminal,  // the path leads to a directory, a file, a device that is no terminal
    kConsole,       // the kernel's console is on the port
    kAlias,         // /dev/tty or /dev/console, which stand for another terminal
};

const char* PortRefusalText(PortRefusal refusal);

// The text followed by " (detail)", or the text alone for an empty detail.
std::string DescribeRefusal(PortRefusal refusal, const std::string& detail);

// Why `device` is turned away before it is opened; empty when the open may go ahead.
std::string CheckBeforeOpen(const std::string& device, const PortNeeds& needs,
                            const serial_ports::SystemRoot& root = serial_ports::SystemRoot{});

// What a user who may not open a device can do about it, from the facts that decide it.
struct DeviceAccess {
    std::string groupName;  // the device's group; empty for root's or an unknown one
    bool groupMayReadWrite = false;
    bool processInGroup = false;     // this process has the group now
    bool userListedInGroup = false;  // the user is a member, maybe since this login
};

// "; add yourself to the dialout group (...) and log in again", or "; ... log in again" for a
// member whose session predates it; empty when no group could open the device.
std::string PermissionHint(const DeviceAccess& access);

// The facts about `device` and this process.
DeviceAccess DeviceAccessOf(const std::string& device);

// What an open refused as busy can tell beyond "held by another program": who holds the port,
// or that nobody does although its exclusive flag is up.
struct BusyFacts {
    std::vector<serial_ports::PortHolder> holders;  // every program seen to have it
    bool exclusiveFlag = false;     // the open met the terminal's exclusive flag (TIOCEXCL)
    bool pseudoTerminal = false;    // which keeps the flag while its other side is open
    bool seesEveryProgram = false;  // root: every program's open files can be looked into
};

// The reason for a busy port: `openText` ("held by another program (Device or resource busy)")
// with who holds it, or, where nobody is seen to, what that means and what clears the flag.
std::string BusyText(const BusyFacts& facts, const std::string& openText);

// The facts about `device`, whose open ended with the system's error number `sysErrno`.
BusyFacts BusyFactsOf(const std::string& device, int sysErrno);

}  // namespace cli

#endif

// SPDX-License-Identifier: MIT
#include "cli/ports/PortRefusals.h"

namespace cli {
namespace {

struct RefusalText {
    PortRefusal refusal;
    const char* text;
};

constexpr RefusalText kTexts[] = {
    {PortRefusal::kNotATerminal, "not a serial device"},
    {PortRefusal::kConsole,
     "the kernel's console is on this port, and sync bytes would go into it; --force flashes it "
     "all the same"},
    {PortRefusal::kAlias, "names no port of its own: name the device it stands for"},
};

}  // namespace

const char* PortRefusalText(PortRefusal refusal) {
    for (const RefusalText& entry : kTexts) {
        if (entry.refusal == refusal)
            return entry.text;
    }
    return "refused";
}

std::string DescribeRefusal(PortRefusal refusal, const std::string& detail) {
    const std::string text = PortRefusalText(refusal);
    return detail.empty() ? text : text + " (" + detail + ")";
}

std::string CheckBeforeOpen(const std::string& device, const PortNeeds& needs,
                            const serial_ports::SystemRoot& root) {
    // Whatever they lead to, its lock file and its console check go by its own name.
    const std::string alias = serial_ports::WhatAliasStandsFor(device, root);
    if (!alias.empty())
        return DescribeRefusal(PortRefusal::kAlias, alias);
    if (!needs.consoleAllowed && serial_ports::IsKernelConsole(device, root))
        return DescribeRefusal(PortRefusal::kConsole, "");
    const std::string notATerminal = serial_ports::WhyNotATerminal(device, root);
    if (!notATerminal.empty())
        return DescribeRefusal(PortRefusal::kNotATerminal, notATerminal);
    return "";
}

// A program killed while it held a pseudo-terminal leaves the flag up for as long as the
// pseudo-terminal's other side is open; on a real port the last close clears it, so nobody seen
// means somebody unseen.
std::string BusyText(const BusyFacts& facts, const std::string& openText) {
    if (!facts.holders.empty())
        return "held by another program: " + serial_ports::DescribeHolders(facts.holders);
    if (!facts.exclusiveFlag)
        return openText;
    if (facts.pseudoTerminal)
        return "its exclusive flag is up, but no program has it open: a program that ended "
               "while it held the port (killed) left the flag, which a pseudo-terminal keeps "
               "while its other side is open; restart the program on that side, or clear the "
               "flag as root (TIOCNXCL: man korvane-cli shows how)";
    if (!facts.seesEveryProgram)
        return openText +
               "; no program of yours has it open: another user's may (sudo korvane-cli ports "
               "names it)";
    return openText + "; no program is seen to have it open";
}

// Only a group that could open the device helps; root's group is no group to join.
std::string PermissionHint(const DeviceAccess& access) {
    if (access.groupName.empty() || !access.groupMayReadWrite || access.processInGroup)
        return "";
    if (access.userListedInGroup)
        return "; you are in the " + access.groupName +
               " group, but this session began before that: log in again";
    return "; add yourself to the " + access.groupName + " group (sudo usermod -aG " +
           access.groupName + " $USER) and log in again";
}

}  // namespace cli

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
    if (!needs.consoleAllowed && serial_ports::IsKernelConsole(device, root))
        return DescribeRefusal(PortRefusal::kConsole, "");
    const std::string notATerminal = serial_ports::WhyNotATerminal(device, root);
    if (!notATerminal.empty())
        return DescribeRefusal(PortRefusal::kNotATerminal, notATerminal);
    return "";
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

// SPDX-License-Identifier: MIT
#include "cli/PortRefusals.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace cli {
namespace {

// Puts into words why a port is refused and what the user can do about missing permission.
// CheckBeforeOpen answers with an empty string when it finds nothing against the port. For
// permissions, DeviceAccessOf gathers the facts about the device's group from the system, and
// PermissionHint turns them into advice without asking the system itself.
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

bool ProcessHasGroup(gid_t group) {
    // The effective group is tested on its own because getgroups need not include it.
    if (getegid() == group)
        return true;
    // A size of 0 only asks how many groups there are; the second call fills the list.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0 && getgroups(count, groups.data()) < 0)
        return false;
    for (gid_t member : groups) {
        if (member == group)
            return true;
    }
    return false;
}

// Reads the group database, which can already name a user whose running session lacks the group;
// ProcessHasGroup tells what the session holds. An unknown user counts as not listed.
bool UserListedIn(const group& entry) {
    const passwd* user = getpwuid(geteuid());
    for (char** member = entry.gr_mem; user && member && *member; ++member) {
        if (std::strcmp(*member, user->pw_name) == 0)
            return true;
    }
    return false;
}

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
    // consoleAllowed lifts only this check; the device must still be a terminal.
    if (!needs.consoleAllowed && serial_ports::IsKernelConsole(device, root))
        return DescribeRefusal(PortRefusal::kConsole, "");
    const std::string notATerminal = serial_ports::WhyNotATerminal(device, root);
    if (!notATerminal.empty())
        return DescribeRefusal(PortRefusal::kNotATerminal, notATerminal);
    return "";
}

// Only a group that could open the device helps; root's group is no group to join.
std::string PermissionHint(const DeviceAccess& access) {
    // With the process already in the group, joining it cannot be the cure.
    if (access.groupName.empty() || !access.groupMayReadWrite || access.processInGroup)
        return "";
    if (access.userListedInGroup)
        return "; you are in the " + access.groupName +
               " group, but this session began before that: log in again";
    return "; add yourself to the " + access.groupName + " group (sudo usermod -aG " +
           access.groupName + " $USER) and log in again";
}

DeviceAccess DeviceAccessOf(const std::string& device) {
    DeviceAccess access;
    struct stat info {};
    // stat follows links, so a by-id name gives the group of the device itself. Each early return
    // leaves the group name unset.
    if (stat(device.c_str(), &info) != 0 || info.st_gid == 0)
        return access;
    const group* entry = getgrgid(info.st_gid);
    if (entry == nullptr)
        return access;
    access.groupName = entry->gr_name;
    // Both bits are needed: mode 0660 passes, 0640 does not.
    access.groupMayReadWrite = (info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP);
    access.userListedInGroup = UserListedIn(*entry);
    access.processInGroup = ProcessHasGroup(info.st_gid);
    return access;
}

}  // namespace cli

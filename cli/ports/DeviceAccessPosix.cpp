// SPDX-License-Identifier: MIT
// The facts behind the hints for a port we may not open, on Linux: the device's group and this
// process's groups; for a busy one, its holders and its exclusive flag.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/ports/PortRefusals.h"

namespace cli {
namespace {

bool ProcessHasGroup(gid_t group) {
    if (getegid() == group)
        return true;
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

bool UserListedIn(const group& entry) {
    const passwd* user = getpwuid(geteuid());
    for (char** member = entry.gr_mem; user && member && *member; ++member) {
        if (std::strcmp(*member, user->pw_name) == 0)
            return true;
    }
    return false;
}

}  // namespace

DeviceAccess DeviceAccessOf(const std::string& device) {
    DeviceAccess access;
    struct stat info {};
    if (stat(device.c_str(), &info) != 0 || info.st_gid == 0)
        return access;
    const group* entry = getgrgid(info.st_gid);
    if (entry == nullptr)
        return access;
    access.groupName = entry->gr_name;
    access.groupMayReadWrite = (info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP);
    access.userListedInGroup = UserListedIn(*entry);
    access.processInGroup = ProcessHasGroup(info.st_gid);
    return access;
}

// The flag turns an open away with EBUSY: a lock held elsewhere reads EWOULDBLOCK.
BusyFacts BusyFactsOf(const std::string& device, int sysErrno) {
    BusyFacts facts;
    facts.holders = serial_ports::HoldersOf(serial_ports::CanonicalDevice(device));
    facts.exclusiveFlag = sysErrno == EBUSY;
    facts.pseudoTerminal = serial_ports::IsPseudoTerminal(device);
    facts.seesEveryProgram = geteuid() == 0;
    return facts;
}

}  // namespace cli

// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/device_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/serial_ports/serial_ports.h"
#include "platform/serial_ports/src/device_presence.h"

namespace serial_ports {
namespace {

// Pseudo-terminal slaves are numbered per devpts instance: a container's /dev/pts/3 has the
// device number of ours. Their nodes exist only in that instance, so the node itself names one.
bool IsPtySlave(const struct stat& info) {
    return S_ISCHR(info.st_mode) && IsPtySlaveNumber(info.st_rdev);
}

}  // namespace

bool IsPtySlaveNumber(dev_t number) {
    return major(number) >= kFirstPtySlaveMajor && major(number) <= kLastPtySlaveMajor;
}

DeviceIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return DeviceIdentity{};
    return IdentityOf(info);
}

DeviceIdentity IdentityOf(const struct stat& info) {
    DeviceIdentity identity;
    identity.known = true;
    identity.characterDevice = S_ISCHR(info.st_mode) && !IsPtySlave(info);
    identity.number = identity.characterDevice ? info.st_rdev : info.st_dev;
    identity.inode = identity.characterDevice ? 0 : info.st_ino;
    return identity;
}

bool SameDevice(const std::string& a, const std::string& b) {
    return IdentityOf(a) == IdentityOf(b);
}

std::string CanonicalDevice(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    const std::string result = real ? real : path;
    std::free(real);
    return result;
}

bool DevicePresent(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

}  // namespace serial_ports

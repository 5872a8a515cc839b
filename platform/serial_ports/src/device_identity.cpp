// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/device_identity.h"

#include <sys/stat.h>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

DeviceIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    DeviceIdentity identity;
    if (stat(path.c_str(), &info) != 0)
        return identity;
    identity.known = true;
    identity.characterDevice = S_ISCHR(info.st_mode);
    identity.number = identity.characterDevice ? info.st_rdev : info.st_dev;
    identity.inode = identity.characterDevice ? 0 : info.st_ino;
    return identity;
}

bool SameDevice(const std::string& a, const std::string& b) {
    return IdentityOf(a) == IdentityOf(b);
}

}  // namespace serial_ports

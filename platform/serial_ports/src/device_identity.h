// SPDX-License-Identifier: MIT
// Telling whether two names lead to the same device, the way fuser does: a device node by its
// device number (a node in another /dev is the same port), a pseudo-terminal and any other file
// by its node.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_DEVICE_IDENTITY_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_DEVICE_IDENTITY_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace serial_ports {

struct DeviceIdentity {
    bool known = false;
    bool characterDevice = false;
    dev_t number = 0;  // st_rdev of a device node, st_dev of anything else
    ino_t inode = 0;   // 0 for a device node (not a pseudo-terminal's)

    bool operator==(const DeviceIdentity& other) const {
        return known && other.known && characterDevice == other.characterDevice &&
               number == other.number && inode == other.inode;
    }
};

// The majors of pseudo-terminal slaves (/dev/pts/N), 256 slaves each.
constexpr unsigned kFirstPtySlaveMajor = 136, kLastPtySlaveMajor = 143;

bool IsPtySlaveNumber(dev_t number);

// What `path` leads to after following links; not known when it cannot be looked at.
DeviceIdentity IdentityOf(const std::string& path);
// The same from what stat() found.
DeviceIdentity IdentityOf(const struct stat& info);

}  // namespace serial_ports

#endif

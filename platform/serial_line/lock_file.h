// SPDX-License-Identifier: MIT
// The LCK..<device> files that terminal programs (minicom and others) leave in /run/lock while
// they use a serial device. We honour theirs and leave our own, so neither side steals a port
// from the other.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_LOCK_FILE_H
#define KORVANE_PLATFORM_SERIAL_LINE_LOCK_FILE_H

#include <string>

namespace serial_line {

constexpr char kLockDirectory[] = "/run/lock";

class DeviceLockFile {
public:
    DeviceLockFile() = default;
    DeviceLockFile(const DeviceLockFile&) = delete;
    DeviceLockFile& operator=(const DeviceLockFile&) = delete;
    DeviceLockFile(DeviceLockFile&& other) noexcept : path_(std::move(other.path_)) {
        other.path_.clear();
    }
    ~DeviceLockFile() { Release(); }

    // Creates <directory>/LCK..<deviceName> holding our process id. False only when a running
    // process holds that lock; a stale lock (its process is gone) is replaced, and a directory
    // we cannot write leaves us without a lock file rather than without the port.
    bool Acquire(const std::string& directory, const std::string& deviceName);
    // Removes the file if it is still ours.
    void Release();
    bool IsHeld() const { return !path_.empty(); }

private:
    std::string path_;  // empty while we hold no lock file
};

// The name a lock file uses for a device path ("/dev/ttyUSB0" gives "ttyUSB0"), after resolving
// links. Empty for devices that are not locked this way: pseudo-terminals, and anything outside
// /dev.
std::string LockNameForDevice(const std::string& devicePath);

}  // namespace serial_line

#endif

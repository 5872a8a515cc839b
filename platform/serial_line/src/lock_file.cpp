// SPDX-License-Identifier: MIT
#include "platform/serial_line/lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace serial_line {
namespace {

// The conventional content: the owner's process id in ten columns and a newline.
std::string LockContent(pid_t pid) {
    // The largest int has ten digits, so the text takes at most 12 bytes with its newline and
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// The process id in a lock file, or 0 when the file holds nothing we can read as one.
pid_t ReadLockOwner(const std::string& path) {
    // O_NOFOLLOW refuses a symbolic link under the lock's name, and O_NONBLOCK keeps a FIFO there
    // from hanging the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char text[32] = {};
    // One byte less than the buffer, so the text stays zero-terminated for strtol.
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // "      1234\n" gives 1234. The range is checked before the cast, and zero or a negative
    // number must not get through, since kill would take it for a process group.
    return (end != text && pid > 0 && pid <= INT_MAX) ? static_cast<pid_t>(pid) : 0;
}

bool ProcessIsAlive(pid_t pid) {
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user.
    return kill(pid, 0) == 0 || errno == EPERM;
}

enum class CreateResult { kCreated, kExists, kCannotCreate };

CreateResult CreateLockFile(const std::string& path) {
    // O_EXCL makes the test and the creation one step: of two processes racing for the name, one
    // gets EEXIST.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? CreateResult::kExists : CreateResult::kCannotCreate;
    const std::string content = LockContent(getpid());
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return CreateResult::kCannotCreate;
    }
    return CreateResult::kCreated;
}

}  // namespace

bool DeviceLockFile::Acquire(const std::string& directory, const std::string& deviceName) {
    // An object holds one lock at most. Without this, asking for the same name again would find
    // our own live process id and be refused.
    Release();
    const std::string path = directory + "/LCK.." + deviceName;
    // Two tries: the second follows the removal of a stale lock.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (CreateLockFile(path)) {
            case CreateResult::kCreated:
                path_ = path;
                return true;
            case CreateResult::kCannotCreate:
                // path_ stays empty here, so a later Release has nothing to remove.
                return true;
            case CreateResult::kExists:
                break;
        }
        const pid_t owner = ReadLockOwner(path);
        if (owner != 0 && ProcessIsAlive(owner))
            return false;
        unlink(path.c_str());
    }
    return false;
}

void DeviceLockFile::Release() {
    if (path_.empty())
        return;
    // The file is removed only while it still carries our process id; a lock that someone else has
    // put there since stays.
    if (ReadLockOwner(path_) == getpid())
        unlink(path_.c_str());
    path_.clear();
}

std::string LockNameForDevice(const std::string& devicePath) {
    char resolved[PATH_MAX];
    // Links are resolved first, so that a by-id link and the /dev/ttyUSB0 behind it give the same
    // name, "ttyUSB0". An empty result makes Take skip the lock file.
    if (realpath(devicePath.c_str(), resolved) == nullptr)
        return "";
    const std::string path = resolved;
    const std::string devPrefix = "/dev/";
    if (path.compare(0, devPrefix.size(), devPrefix) != 0)
        return "";
    // The last part of a pty's path is a bare number: /dev/pts/3 would give "3".
    if (path.compare(0, 9, "/dev/pts/") == 0)
        return "";
    const size_t slash = path.rfind('/');
    return path.substr(slash + 1);
}

}  // namespace serial_line

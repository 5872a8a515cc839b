// SPDX-License-Identifier: MIT
// Taking a terminal for one line and giving it back as it was.
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/serial_line/src/driver.h"
#include "platform/serial_line/src/line_posix.h"
#include "platform/serial_line/src/settings_posix.h"

namespace serial_line {
namespace {

int OpenFlags(Access access) {
    // O_NONBLOCK: a modem line without carrier must not hang the open.
    const int flags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    switch (access) {
        case Access::kRead:
            return flags | O_RDONLY;
        case Access::kWrite:
            return flags | O_WRONLY;
        case Access::kReadWrite:
            break;
    }
    return flags | O_RDWR;
}

// Another opener's exclusive flag; TIOCGEXCL is missing on old kernels, which reads as clear.
bool HeldExclusivelyElsewhere(int fd) {
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// The modem lines' level for the whole open: raised, as most drivers already raise them while
// the device opens. A port left at rate 0 opens with both down; a pty has no modem lines.
void RaiseModemLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
}

constexpr Status kBusy{Error::kBusy, EBUSY};

}  // namespace

TerminalLine::TerminalLine(int fd)
    : fd_(fd),
      closeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::unique_ptr<Line> Line::Open(const std::string& path, Status* status, Access access) {
    return TerminalLine::OpenTerminal(path, status, access);
}

std::unique_ptr<Line> TerminalLine::OpenTerminal(const std::string& path, Status* status,
                                                 Access access) {
    int fd;
    do {
        fd = open(path.c_str(), OpenFlags(access));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *status = StatusFromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<TerminalLine> line(new TerminalLine(fd));
    *status = line->Take(path);
    if (!status->ok())
        return nullptr;  // the destructor undoes what the open did
    return line;
}

// The flock stops every opener that also locks (a second line of ours included), even one
// running as root; TIOCEXCL stops every other opener that is not root, and root is turned away
// here when the flag is already up; the lock file tells minicom and friends.
Status TerminalLine::Take(const std::string& path) {
    if (closeFd_ < 0 || wakeFd_ < 0)
        return StatusFromErrno(errno);
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return StatusFromErrno(errno);
    if (!isatty(fd_))
        return Status{Error::kNotATerminal, ENOTTY};
    if (HeldExclusivelyElsewhere(fd_))
        return kBusy;
    const std::string lockName = LockNameForDevice(path);
    if (!lockName.empty() && !lockFile_.Acquire(kLockDirectory, lockName))
        return kBusy;
    if (ioctl(fd_, TIOCEXCL) != 0)
        return StatusFromErrno(errno);
    exclusiveSet_ = true;
    RaiseModemLines(fd_);
    auto saved = std::make_unique<SavedSettings>();
    if (!SaveSettings(fd_, saved.get()))
        return StatusFromErrno(errno);
    saved_ = std::move(saved);
    if (!MakeRaw(fd_))
        return StatusFromErrno(errno);
    lowLatencySet_ = EnableLowLatency(fd_);
    // A line opens with empty queues: nothing that arrived before belongs to this session.
    tcflush(fd_, TCIFLUSH);
    return Status{};
}

TerminalLine::~TerminalLine() {
    Close();
    if (closeFd_ >= 0)
        close(closeFd_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

// A second Close, on any thread, also returns only once the device has been released.
Status TerminalLine::Close() {
    if (!closing_.exchange(true, std::memory_order_acq_rel) && closeFd_ >= 0)
        eventfd_write(closeFd_, 1);
    std::unique_lock<std::shared_mutex> lock(fdGuard_);
    Release();
    return Status{};
}

// Called with the guard held exclusively. Only our own exclusive flag comes down: a device
// refused as busy keeps its holder's. The flag belongs to the terminal, not to our descriptor:
// a pty slave would keep it after the close and turn the next opener away.
void TerminalLine::Release() {
    if (fd_ < 0)
        return;
    if (saved_)
        PutBackSettings(fd_, *saved_);
    if (lowLatencySet_)
        DisableLowLatency(fd_);
    if (exclusiveSet_)
        ioctl(fd_, TIOCNXCL);
    close(fd_);  // releases the flock; the descriptor is gone even when close reports an error
    fd_ = -1;
    lockFile_.Release();
}

}  // namespace serial_line

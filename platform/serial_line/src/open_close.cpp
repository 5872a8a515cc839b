// SPDX-License-Identifier: MIT
// Taking a terminal for one line and giving it back as it was.
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "driver.h"
#include "serial_line/line.h"
#include "settings.h"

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

constexpr Status kBusy{Error::kBusy, EBUSY};

}  // namespace

Line::Line(int fd)
    : m_fd(fd),
      m_closeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::unique_ptr<Line> Line::Open(const std::string& path, Status* status, Access access) {
    int fd;
    do {
        fd = open(path.c_str(), OpenFlags(access));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *status = StatusFromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<Line> line(new Line(fd));
    *status = line->Take(path);
    if (!status->ok())
        return nullptr;  // the destructor undoes what the open did
    return line;
}

// The flock stops every opener that also locks (a second line of ours included), even one
// running as root; TIOCEXCL stops every other opener that is not root, and root is turned away
// here when the flag is already up; the lock file tells minicom and friends.
Status Line::Take(const std::string& path) {
    if (m_closeFd < 0 || m_wakeFd < 0)
        return StatusFromErrno(errno);
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        return StatusFromErrno(errno);
    if (!isatty(m_fd))
        return Status{Error::kNotATerminal, ENOTTY};
    if (HeldExclusivelyElsewhere(m_fd))
        return kBusy;
    const std::string lockName = LockNameForDevice(path);
    if (!lockName.empty() && !m_lockFile.Acquire(kLockDirectory, lockName))
        return kBusy;
    if (ioctl(m_fd, TIOCEXCL) != 0)
        return StatusFromErrno(errno);
    m_bExclusiveSet = true;
    auto saved = std::make_unique<SavedSettings>();
    if (!SaveSettings(m_fd, saved.get()))
        return StatusFromErrno(errno);
    m_saved = std::move(saved);
    if (!MakeRaw(m_fd))
        return StatusFromErrno(errno);
    m_bLowLatencySet = EnableLowLatency(m_fd);
    // A line opens with empty queues: nothing that arrived before belongs to this session.
    tcflush(m_fd, TCIFLUSH);
    return Status{};
}

Line::~Line() {
    Close();
    if (m_closeFd >= 0)
        close(m_closeFd);
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

// A second Close, on any thread, also returns only once the device has been released.
Status Line::Close() {
    if (!m_bClosing.exchange(true, std::memory_order_acq_rel) && m_closeFd >= 0)
        eventfd_write(m_closeFd, 1);
    std::unique_lock<std::shared_mutex> lock(m_fdGuard);
    Release();
    return Status{};
}

// Called with the guard held exclusively. Only our own exclusive flag comes down: a device
// refused as busy keeps its holder's. The flag belongs to the terminal, not to our descriptor:
// a pty slave would keep it after the close and turn the next opener away.
void Line::Release() {
    if (m_fd < 0)
        return;
    if (m_saved)
        PutBackSettings(m_fd, *m_saved);
    if (m_bLowLatencySet)
        DisableLowLatency(m_fd);
    if (m_bExclusiveSet)
        ioctl(m_fd, TIOCNXCL);
    close(m_fd);  // releases the flock; the descriptor is gone even when close reports an error
    m_fd = -1;
    m_lockFile.Release();
}

}  // namespace serial_line

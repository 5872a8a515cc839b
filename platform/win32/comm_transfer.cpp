/*
 * Pushes a buffer out through a descriptor and then waits until the terminal's output queue is
 * empty. WriteAndDrain runs the stages in order: WriteAll hands bytes to the driver and sleeps in
 * WaitWritable while there is no room, Drain polls the queue size, and DropUnsent runs only when
 * either stage timed out. One Deadline covers every stage, so time spent writing is no longer
 * available for draining. Both waits watch the wake descriptor but never read it, so its signal
 * stays set.
 */
#include "platform/win32/comm_transfer.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace win32 {
namespace {

// How often the output queue is looked at while it drains.
constexpr int kDrainPollMs = 2;

TransferResult Result(TransferStatus status, DWORD count, int errnoValue = 0) {
    TransferResult result;
    result.status = status;
    result.count = count;
    result.errnoValue = errnoValue;
    return result;
}

// Waits until fd takes more bytes. kDone when it may, else why not.
TransferResult WaitWritable(int fd, int wakeFd, const Deadline& deadline) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        // The time left is worked out again on each turn, so a signal that interrupts poll does
        // not restart the full wait.
        const int ready = poll(fds, 2, deadline.PollTimeoutMs(-1));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Result(TransferStatus::kFailed, 0, errno);
        if (ready == 0)
            return Result(TransferStatus::kTimedOut, 0);
        // Tested before the port's own entry, so a wake-up wins even when there is room to write
        // as well.
        if (fds[1].revents != 0)
            return Result(TransferStatus::kAborted, 0);
        if (fds[0].revents & POLLOUT)
            return Result(TransferStatus::kDone, 0);
        return Result(TransferStatus::kFailed, 0, EIO);  // hung up, no way out
    }
}

TransferResult WriteAll(int fd, int wakeFd, const BYTE* data, DWORD length,
                        const Deadline& deadline) {
    DWORD written = 0;
    while (written < length) {
        const ssize_t n = write(fd, data + written, length - written);
        if (n > 0) {
            written += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return Result(TransferStatus::kFailed, written, errno);
        TransferResult wait = WaitWritable(fd, wakeFd, deadline);
        if (wait.status != TransferStatus::kDone) {
            // WaitWritable reports 0 bytes, so the running total of earlier partial writes is put
            // in here.
            wait.count = written;
            return wait;
        }
    }
    return Result(TransferStatus::kDone, written);
}

bool QueuedOutput(int fd, DWORD* queued) {
    int bytes = 0;
    if (ioctl(fd, TIOCOUTQ, &bytes) != 0)
        return false;
    *queued = static_cast<DWORD>(std::max(bytes, 0));
    return true;
}

TransferResult Drain(int fd, int wakeFd, DWORD written, const Deadline& deadline) {
    for (;;) {
        DWORD queued = 0;
        if (!QueuedOutput(fd, &queued))
            return Result(TransferStatus::kFailed, 0, errno);
        if (queued == 0)
            return Result(TransferStatus::kDone, written);
        if (deadline.HasPassed())
            return Result(TransferStatus::kTimedOut, written);
        pollfd wake = {wakeFd, POLLIN, 0};
        // The sleep is on the wake descriptor alone, because the queue size has to be asked for
        // again. A timeout or an interrupted poll simply goes round the loop.
        if (poll(&wake, 1, deadline.PollTimeoutMs(kDrainPollMs)) > 0) {
            return Result(TransferStatus::kAborted, written);
        }
    }
}

// Past the deadline the write is over: what has not gone out yet is dropped, not sent later.
TransferResult DropUnsent(int fd, TransferResult result) {
    DWORD queued = 0;
    // Measured before the flush empties the queue: with 100 bytes accepted and 30 still queued,
    // count becomes 70. The min keeps the unsigned count from wrapping below zero.
    if (QueuedOutput(fd, &queued))
        result.count -= std::min(queued, result.count);
    tcflush(fd, TCOFLUSH);
    return result;
}

}  // namespace

Deadline Deadline::AfterMs(std::uint64_t ms) {
    Deadline deadline;
    deadline.m_bLimited = true;
    deadline.m_when = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return deadline;
}

int Deadline::PollTimeoutMs(int capMs) const {
    if (!m_bLimited)
        return capMs;
    using namespace std::chrono;
    // Rounded up, so 0.4 ms left gives 1 and not 0, which would make callers spin until the
    // deadline.
    const auto left = ceil<milliseconds>(m_when - steady_clock::now()).count();
    const long long allowed = std::max<long long>(left, 0);
    return static_cast<int>(capMs < 0 ? std::min<long long>(allowed, 1 << 30)
                                      : std::min<long long>(allowed, capMs));
}

bool Deadline::HasPassed() const {
    return m_bLimited && std::chrono::steady_clock::now() >= m_when;
}

TransferResult WriteAndDrain(int fd, int wakeFd, const BYTE* data, DWORD length,
                             const Deadline& deadline) {
    TransferResult result = WriteAll(fd, wakeFd, data, length, deadline);
    if (result.status == TransferStatus::kDone)
        result = Drain(fd, wakeFd, result.count, deadline);
    if (result.status == TransferStatus::kTimedOut)
        result = DropUnsent(fd, result);
    return result;
}

}  // namespace win32

// SPDX-License-Identifier: MIT
// Reads, waits, writes, queues, format and modem lines of an open line.
#include "platform/serial_line/src/line_posix.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/serial_line/src/settings_posix.h"
#include "platform/serial_line/src/transfer.h"

namespace serial_line {
namespace {

// Serves an open terminal through one descriptor. Apart from Waitable and Wake, the calls touch
// the line inside Guarded, which holds the descriptor open while they run and refuses them once
// the line is closing. A wait sleeps in poll on the line, closeFd_ and wakeFd_ together, so a
// close or a wake from another thread can end it. Reads, waits, writes and IsHungUp share hungUp_:
// whichever finds the device gone sets it, nothing here lowers it, and later waits no longer poll
// the line itself.
constexpr short kHangUpEvents = POLLHUP | POLLERR;

// The request answers in an int. A negative count is taken as 0, because -1 cast to a 64-bit
// size_t would read as 18446744073709551615 bytes. On failure *bytes is left as the caller set it.
Status QueueCount(int fd, unsigned long request, std::size_t* bytes) {
    int count = 0;
    if (ioctl(fd, request, &count) != 0)
        return StatusFromErrno(errno);
    *bytes = static_cast<std::size_t>(std::max(count, 0));
    return Status{};
}

// Terminals without modem control (pseudo-terminals among them) refuse modem line requests.
Status ModemLineFailure(int errnoValue) {
    if (errnoValue == ENOTTY || errnoValue == EINVAL)
        return Status{Error::kNoModemLines, errnoValue};
    return StatusFromErrno(errnoValue);
}

// A failed request counts as no input, so that WaitForInput goes on to its hang-up test or to poll
// instead of ending here.
bool HasQueuedInput(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 && count > 0;
}

// A signal does not end the wait. On a negative result errno is still the one poll set, and the
// callers turn it into their status.
int PollRetryingSignals(pollfd* fds, nfds_t count, int timeoutMs) {
    int ready;
    do {
        ready = poll(fds, count, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready;
}

}  // namespace

WaitPoint TerminalLine::Waitable() const {
    WaitPoint point;
    point.descriptor = fd_;
    return point;
}

Status TerminalLine::ReadQueued(void* buffer, std::size_t max, std::size_t* got) {
    *got = 0;
    return Guarded([&](int fd) {
        ssize_t n;
        do {
            n = read(fd, buffer, max);
        } while (n < 0 && errno == EINTR);
        // A read that ran into the close hands nothing back: the line is gone for its caller.
        if (IsClosing())
            return Status{Error::kAborted, 0};
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return Status{};
        }
        if (n == 0 || errno == EAGAIN)
            return Status{};  // nothing queued; a raw line without VMIN reads 0 then
        // A pty slave whose master has gone fails reads with EIO once its input is read.
        if (errno == EIO) {
            hungUp_.store(true, std::memory_order_release);
            return Status{Error::kHungUp, EIO};
        }
        return StatusFromErrno(errno);
    });
}

Status TerminalLine::WaitForInput(int timeoutMs) {
    // The bound is fixed once, before the loop, so rounds that end without a result do not
    // lengthen the wait: of 100 ms with 30 used up, the next poll gets about 70.
    const Deadline deadline = timeoutMs < 0 ? Deadline::Never() : Deadline::AfterMs(timeoutMs);
    return Guarded([&](int fd) {
        for (;;) {
            // The queue is tested before the flag, because IsHungUp or a failed write may set
            // hungUp_ while bytes are still unread. Those bytes must reach the reader before the
            // hang-up is told.
            if (HasQueuedInput(fd))
                return Status{};
            if (hungUp_.load(std::memory_order_acquire))
                return WaitOnHungUpLine(deadline.PollTimeoutMs(-1));
            pollfd fds[3] = {{fd, POLLIN, 0}, {closeFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            const int ready = PollRetryingSignals(fds, 3, deadline.PollTimeoutMs(-1));
            if (ready < 0)
                return StatusFromErrno(errno);
            if (ready == 0)
                return Status{Error::kTimedOut, 0};
            // The close is tested ahead of the line and the wake, so that a wait gives up even
            // when input or a wake arrived at the same moment.
            if (fds[1].revents != 0)
                return Status{Error::kAborted, 0};
            // With POLLHUP and 5 bytes still queued this is skipped, and the next round returns
            // success for the bytes. Only a hang-up with an empty queue is told.
            if (fds[0].revents & kHangUpEvents && !HasQueuedInput(fd)) {
                hungUp_.store(true, std::memory_order_release);
                return Status{Error::kHungUp, 0};
            }
            if (fds[2].revents != 0 && TakeWake())
                return Status{Error::kWoken, 0};
            // Input (tested again at the top), or a wake another wait took first.
        }
    });
}

// A dead line reports POLLHUP for good; waiting on it would return at once, every time. Its
// waits sleep until the close, a wake or the bound, and then say again that it hung up.
Status TerminalLine::WaitOnHungUpLine(int timeoutMs) {
    pollfd fds[2] = {{closeFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = PollRetryingSignals(fds, 2, timeoutMs);
    if (ready < 0)
        return StatusFromErrno(errno);
    if (fds[0].revents != 0)
        return Status{Error::kAborted, 0};
    if (fds[1].revents != 0 && TakeWake())
        return Status{Error::kWoken, 0};
    // Reached when the bound runs out, and also when the wake seen by poll was taken by another
    // wait first.
    return Status{Error::kHungUp, 0};
}

// Reading the count lowers the eventfd. When two waits see the same wake, the one that reads first
// gets it and the other gets false.
bool TerminalLine::TakeWake() {
    eventfd_t count = 0;
    return eventfd_read(wakeFd_, &count) == 0 && count != 0;
}

// The count stays in the eventfd until a wait takes it, so a wake sent while nobody waits is not
// lost: it ends a later wait that gets as far as poll.
void TerminalLine::Wake() {
    if (wakeFd_ >= 0)
        eventfd_write(wakeFd_, 1);
}

bool TerminalLine::IsHungUp() {
    if (hungUp_.load(std::memory_order_acquire))
        return true;
    // The status is dropped on purpose. On a closing line the work does not run, and the answer is
    // the flag as it was last set.
    Guarded([&](int fd) {
        pollfd line = {fd, 0, 0};  // POLLHUP and POLLERR are reported unasked
        if (PollRetryingSignals(&line, 1, 0) > 0 && (line.revents & kHangUpEvents))
            hungUp_.store(true, std::memory_order_release);
        return Status{};
    });
    return hungUp_.load(std::memory_order_acquire);
}

Status TerminalLine::Write(const void* data, std::size_t length, const Deadline& deadline,
                           std::size_t* sent) {
    *sent = 0;
    return Guarded([&](int fd) {
        const Status status = WriteAndDrain(fd, closeFd_, static_cast<const unsigned char*>(data),
                                            length, deadline, sent);
        // Remembered, so that a hang-up found by a write also changes how later waits sleep and
        // what IsHungUp answers.
        if (status.error == Error::kHungUp)
            hungUp_.store(true, std::memory_order_release);
        return status;
    });
}

Status TerminalLine::WriteQueued(const void* data, std::size_t length, std::size_t* sent) {
    *sent = 0;
    return Guarded([&](int fd) {
        const Status status =
            WriteAvailable(fd, static_cast<const unsigned char*>(data), length, sent);
        if (status.error == Error::kHungUp)
            hungUp_.store(true, std::memory_order_release);
        return status;
    });
}

Status TerminalLine::QueuedInput(std::size_t* bytes) {
    *bytes = 0;
    return Guarded([&](int fd) { return QueueCount(fd, FIONREAD, bytes); });
}

Status TerminalLine::QueuedOutput(std::size_t* bytes) {
    *bytes = 0;
    return Guarded([&](int fd) { return QueueCount(fd, TIOCOUTQ, bytes); });
}

Status TerminalLine::FlushInput() {
    return Guarded(
        [&](int fd) { return tcflush(fd, TCIFLUSH) == 0 ? Status{} : StatusFromErrno(errno); });
}

Status TerminalLine::SetFormat(const LineFormat& format) {
    return Guarded([&](int fd) { return ApplyFormat(fd, format); });
}

Status TerminalLine::GetFormat(LineFormat* format) {
    return Guarded([&](int fd) { return ReportFormat(fd, format); });
}

Status TerminalLine::SetDtr(bool raised) {
    return SetModemLine(TIOCM_DTR, raised);
}

Status TerminalLine::SetRts(bool raised) {
    return SetModemLine(TIOCM_RTS, raised);
}

Status TerminalLine::SetModemLine(int line, bool raised) {
    return Guarded([&](int fd) {
        // TIOCMBIS and TIOCMBIC change only the bits in the mask, so setting DTR leaves RTS as it
        // is, without a read of the lines beforehand that another caller could overtake.
        if (ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line) == 0)
            return Status{};
        return ModemLineFailure(errno);
    });
}

// Both results are written only on success; after a failure they hold whatever the caller had in
// them.
Status TerminalLine::GetModemLines(bool* dtrRaised, bool* rtsRaised) {
    return Guarded([&](int fd) {
        int lines = 0;
        if (ioctl(fd, TIOCMGET, &lines) != 0)
            return ModemLineFailure(errno);
        *dtrRaised = (lines & TIOCM_DTR) != 0;
        *rtsRaised = (lines & TIOCM_RTS) != 0;
        return Status{};
    });
}

Status TerminalLine::GetModemStatus(ModemStatus* status) {
    return Guarded([&](int fd) {
        int lines = 0;
        if (ioctl(fd, TIOCMGET, &lines) != 0)
            return ModemLineFailure(errno);
        status->cts = (lines & TIOCM_CTS) != 0;
        status->dsr = (lines & TIOCM_DSR) != 0;
        status->cd = (lines & TIOCM_CD) != 0;
        status->ri = (lines & TIOCM_RI) != 0;
        return Status{};
    });
}

}  // namespace serial_line

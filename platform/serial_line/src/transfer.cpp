// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/transfer.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace serial_line {
namespace {

// How often the output queue is looked at while it drains.
constexpr int kDrainPollMs = 2;

Status Failed(Error error, int errnoValue = 0) {
    return Status{error, errnoValue};
}

// A pty slave whose master has gone, and a USB adapter that was unplugged, fail writes with EIO.
Status WriteFailure(int errnoValue) {
    return errnoValue == EIO ? Failed(Error::kHungUp, EIO) : StatusFromErrno(errnoValue);
}

// Waits until fd takes more bytes: kNone when it may, else why not.
Status WaitWritable(int fd, int abortFd, const Deadline& deadline) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {abortFd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds, 2, deadline.PollTimeoutMs(-1));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return StatusFromErrno(errno);
        if (ready == 0)
            return Failed(Error::kTimedOut);
        if (fds[1].revents != 0)
            return Failed(Error::kAborted);
        if (fds[0].revents & POLLOUT)
            return Status{};
        return Failed(Error::kHungUp, EIO);  // hung up, no way out
    }
}

Status WriteAll(int fd, int abortFd, const unsigned char* data, std::size_t length,
                const Deadline& deadline, std::size_t* written) {
    *written = 0;
    while (*written < length) {
        std::size_t taken = 0;
        const Status status = WriteAvailable(fd, data + *written, length - *written, &taken);
        if (!status.ok())
            return status;
        *written += taken;
        if (taken > 0)
            continue;
        const Status wait = WaitWritable(fd, abortFd, deadline);
        if (!wait.ok())
            return wait;
    }
    return Status{};
}

bool QueuedOutput(int fd, std::size_t* queued) {
    int bytes = 0;
    if (ioctl(fd, TIOCOUTQ, &bytes) != 0)
        return false;
    *queued = static_cast<std::size_t>(std::max(bytes, 0));
    return true;
}

Status Drain(int fd, int abortFd, const Deadline& deadline, std::size_t* sent) {
    for (;;) {
        std::size_t queued = 0;
        if (!QueuedOutput(fd, &queued)) {
            *sent = 0;  // nothing tells how much of it left
            return StatusFromErrno(errno);
        }
        if (queued == 0)
            return Status{};
        if (deadline.HasPassed())
            return Failed(Error::kTimedOut);
        pollfd abort = {abortFd, POLLIN, 0};
        if (poll(&abort, 1, deadline.PollTimeoutMs(kDrainPollMs)) > 0)
            return Failed(Error::kAborted);
    }
}

// Past the deadline the write is over: what has not gone out yet is dropped, not sent later.
void DropUnsent(int fd, std::size_t* sent) {
    std::size_t queued = 0;
    if (QueuedOutput(fd, &queued))
        *sent -= std::min(queued, *sent);
    tcflush(fd, TCOFLUSH);
}

}  // namespace

Status WriteAvailable(int fd, const unsigned char* data, std::size_t length, std::size_t* written) {
    *written = 0;
    for (;;) {
        const ssize_t n = write(fd, data, length);
        if (n >= 0) {
            *written = static_cast<std::size_t>(n);
            return Status{};
        }
        if (errno == EAGAIN)
            return Status{};  // the output queue is full
        if (errno != EINTR)
            return WriteFailure(errno);
    }
}

bool DrainOutput(int fd, const Deadline& deadline) {
    std::size_t unused = 0;
    return Drain(fd, -1, deadline, &unused).ok();  // poll() skips the negative descriptor
}

Status WriteAndDrain(int fd, int abortFd, const unsigned char* data, std::size_t length,
                     const Deadline& deadline, std::size_t* sent) {
    Status status = WriteAll(fd, abortFd, data, length, deadline, sent);
    if (status.ok())
        status = Drain(fd, abortFd, deadline, sent);
    if (status.error == Error::kTimedOut)
        DropUnsent(fd, sent);
    return status;
}

}  // namespace serial_line

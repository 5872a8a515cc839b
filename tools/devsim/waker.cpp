// SPDX-License-Identifier: MIT
#include "tools/devsim/waker.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace devsim {

// Carries a lasting stop signal over a pipe. Stop writes a byte that nothing here reads back, so
// Stopped and SleepUntil, which poll the read end, see the stop from then on. When the pipe cannot
// be made, both descriptors stay -1 and ok() is false.
Waker::Waker() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_fd_ = fds[0];
        write_fd_ = fds[1];
    }
}

Waker::~Waker() {
    if (read_fd_ >= 0) {
        close(read_fd_);
        close(write_fd_);
    }
}

void Waker::Stop() {
    const char byte = 1;
    // The pipe stays readable from here on; one byte is enough and a full pipe is fine.
    [[maybe_unused]] ssize_t written = write(write_fd_, &byte, 1);
}

bool Waker::Stopped() const {
    pollfd entry{read_fd_, POLLIN, 0};
    return poll(&entry, 1, 0) > 0;
}

bool Waker::SleepUntil(Clock::time_point deadline) const {
    for (;;) {
        // Worked out anew on each pass, so a wait cut short by a signal still ends at the
        // deadline.
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return !Stopped();
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // With 1.5 s left this is 1 s and 500000000 ns.
        const timespec timeout{static_cast<time_t>(ns / 1000000000),
                               static_cast<long>(ns % 1000000000)};
        pollfd entry{read_fd_, POLLIN, 0};
        const int ready = ppoll(&entry, 1, &timeout, nullptr);
        if (ready > 0) {
            return false;
        }
        if (ready < 0 && errno != EINTR) {
            return !Stopped();
        }
    }
}

}  // namespace devsim

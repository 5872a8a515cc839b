// SPDX-License-Identifier: MIT
#include "StopFlag.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace korvane_python {

StopFlag::StopFlag() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0)
        throw std::runtime_error("cannot make the engine's stop: out of descriptors");
}

StopFlag::~StopFlag() {
    close(fd_);
}

void StopFlag::Request(StopRequest request) {
    int none = 0;
    if (!request_.compare_exchange_strong(none, request))
        return;
    const uint64_t one = 1;
    // The counter cannot overflow at one write a flag; a failed write leaves nothing to do.
    [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

serial_line::WaitPoint StopFlag::Waitable() const {
    serial_line::WaitPoint point;
    point.descriptor = fd_;
    return point;
}

int StopFlag::Take() {
    uint64_t count = 0;
    if (read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
        return 0;
    return request_.load();
}

std::string StopFlag::Name(int request) const {
    return request == kKeyboardInterrupt ? "Ctrl+C (KeyboardInterrupt)" : "the script's stop event";
}

}  // namespace korvane_python

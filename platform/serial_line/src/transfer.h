// SPDX-License-Identifier: MIT
// Moving bytes out through a non-blocking terminal descriptor against a deadline. The one place
// that deals with partial writes, EINTR, a full output queue and the drain that follows.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_TRANSFER_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_TRANSFER_H

#include <cstddef>

#include "platform/serial_line/deadline.h"
#include "platform/serial_line/status.h"

namespace serial_line {

// Hands the driver as many bytes as its output queue takes now, without waiting: *written is 0
// when the queue is full.
Status WriteAvailable(int fd, const unsigned char* data, std::size_t length, std::size_t* written);

// Writes all of data, then waits until the driver's output queue is empty. At the deadline the
// bytes still queued are dropped and *sent tells how many went out. A readable abortFd ends the
// write with kAborted.
Status WriteAndDrain(int fd, int abortFd, const unsigned char* data, std::size_t length,
                     const Deadline& deadline, std::size_t* sent);

// Waits until the driver's output queue is empty; false when the deadline came first.
bool DrainOutput(int fd, const Deadline& deadline);

}  // namespace serial_line

#endif

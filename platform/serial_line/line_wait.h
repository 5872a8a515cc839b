// SPDX-License-Identifier: MIT
// One sleep over many lines: a caller that serves them all names, turn by turn, the wait points
// (Line::Waitable) it wants to hear from and whether each has bytes to send, and sleeps until
// one of them is ready or its timeout passes. The build chooses how:
// - Linux (src/line_wait_posix.cpp): epoll. A point stays with the kernel from one turn to the
//   next, so a turn costs the lines that are ready, not the lines watched; only a point that
//   comes, goes or changes what it waits for costs a call.
// - Windows (src/line_wait_windows.cpp): WaitForMultipleObjects over the points' events, past
//   the 64 handles one call takes partly over the events of a second tier of waiting threads,
//   and the system's timer at 1 ms for as long as the wait exists, so that 10 ms timeouts come
//   on time.
//
// It never spins: a point is waited on for room to write only while its caller says it has
// bytes to send, and every event it reports stays until the call that takes its cause.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_LINE_WAIT_H
#define KORVANE_PLATFORM_SERIAL_LINE_LINE_WAIT_H

#include <cstddef>
#include <memory>

#include "platform/serial_line/line.h"
#include "platform/serial_line/status.h"

namespace serial_line {

enum LineEvent : unsigned {
    kLineReadable = 1,  // input, or the end of input
    kLineWritable = 2,  // room for more bytes
    kLineHungUp = 4,    // the line is gone (Linux; on Windows reading the line tells)
};

class LineWait {
public:
    LineWait();
    ~LineWait();
    LineWait(const LineWait&) = delete;
    LineWait& operator=(const LineWait&) = delete;

    // Starts the next turn's set, empty.
    void Clear();
    // Adds a point to this turn's set; its events are EventsOf(the number of points added
    // before it). `key` names one open line from turn to turn (the caller's object for it): a
    // point that keeps its key and its descriptor or events is not handed to the system again.
    // A line closed and another opened in its place must come under a new key, or be left out
    // of one turn between the two. A point with nothing to wait on is never ready.
    void Watch(const void* key, const WaitPoint& point, bool wantsToWrite);

    // Sleeps until a point of this turn's set is ready or timeoutMs passes (-1: no bound); a
    // signal that interrupts the sleep ends it early without a failure. kIo with the system's
    // error when the wait failed; kTooManyLines past what the system can wait on at once.
    Status Wait(int timeoutMs);

    unsigned EventsOf(std::size_t index) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace serial_line

#endif

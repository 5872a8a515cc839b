// SPDX-License-Identifier: MIT
// One sleep over many lines: a caller that serves them all keeps a set of the wait points
// (Line::Waitable) it wants to hear from, each under a key of its own and with whether it has
// bytes to send, changes the set only where a line comes, goes or changes what it waits for,
// and sleeps until one of them is ready or its timeout passes. A wake tells only the lines that
// are ready. The build chooses how:
// - Linux (src/line_wait_posix.cpp): epoll. The set lives in the kernel, so a turn costs the
//   lines that are ready, not the lines watched, and a change costs one call.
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
#include <vector>

#include "platform/serial_line/line.h"
#include "platform/serial_line/status.h"

namespace serial_line {

enum LineEvent : unsigned {
    kLineReadable = 1,  // input, or the end of input
    kLineWritable = 2,  // room for more bytes
    kLineHungUp = 4,    // the line is gone (Linux; on Windows reading the line tells)
};

// A point the last wait found ready, under the key it was set with.
struct ReadyLine {
    const void* key;
    unsigned events;  // LineEvent bits
};

class LineWait {
public:
    LineWait();
    ~LineWait();
    LineWait(const LineWait&) = delete;
    LineWait& operator=(const LineWait&) = delete;

    // Puts the point under `key` into the set, or brings the one there up to date; a call that
    // changes nothing costs a look-up. A point with nothing to wait on is never ready. One line
    // under one key: a line is taken out (Remove) once it is closed, before another comes under
    // its key; a line opened on the descriptor of one closed but not taken out yet replaces it.
    void Set(const void* key, const WaitPoint& point, bool wantsToWrite);
    // Takes the point under `key` out of the set; nothing when there is none.
    void Remove(const void* key);

    // Sleeps until a point of the set is ready or timeoutMs passes (-1: no bound); a signal
    // that interrupts the sleep ends it early without a failure. kIo with the system's error
    // when the wait failed, or when the system would not take a point Set since the last wait;
    // kTooManyLines past what the system can wait on at once.
    Status Wait(int timeoutMs);

    // The points the last Wait found ready, each once, in no particular order.
    const std::vector<ReadyLine>& Ready() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace serial_line

#endif

// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_WORKER_H
#define KORVANE_TOOLS_DEVSIM_WORKER_H

// The simulator's thread: reads the line, feeds the device byte by byte (paced when asked),
// carries out the device's plans, lets a flashed board's program talk, and keeps the shared
// report up to date. It is half duplex like
// a boot loader: while it waits or writes, received bytes stay in the line's queue.

#include <deque>
#include <random>
#include <string>

#include "tools/devsim/fixture.h"
#include "tools/devsim/line.h"
#include "tools/devsim/options.h"
#include "tools/devsim/pacer.h"
#include "tools/devsim/shared_report.h"
#include "tools/devsim/waker.h"

namespace devsim {

class Worker {
public:
    Worker(const Options& options, Line* line, const Waker* waker, SharedReport* shared,
           Clock::time_point epoch);

    void Run();

private:
    struct QueuedByte {
        uint8_t value;
        Clock::time_point read_time;
        uint64_t tag;  // device frames written when it was read
    };

    int PollTimeoutMs() const;
    void Chatter();
    void ReadInput();
    void ProcessQueue();
    void Execute(const Plan& plan);
    bool WriteStep(const ReplyStep& step);
    bool WriteBytes(const Bytes& bytes);
    bool WritePaced(const Bytes& bytes);
    Clock::duration Jitter();
    void PublishLateness();
    bool ListenFor(std::chrono::milliseconds time);
    bool HostHasSpoken() const;
    void NoteLineClosed();
    double Ms(Clock::time_point time) const;
    void Log(LogLevel level, const std::string& text) const;

    const Options& options_;
    Line* line_;
    const Waker* waker_;
    SharedReport* shared_;
    Clock::time_point epoch_;
    Fixture fixture_;
    LinePacer pacer_;
    std::deque<QueuedByte> queue_;
    uint64_t frames_written_ = 0;
    std::minstd_rand jitter_;
    std::vector<double> late_ms_;  // paced bytes' lateness, not yet in the shared report
    bool closed_seen_ = false;     // the last read found no host on the line
    bool line_closed_ = false;     // the device has been told, and waits for a host
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_WORKER_H

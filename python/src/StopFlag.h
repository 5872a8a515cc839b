// SPDX-License-Identifier: MIT
// The engine's stop for a Python caller: the loop waits on it beside its ports, as the tool's
// loop waits on the signals, so that a stop ends every run between two steps. The caller's
// thread raises it when Python has a KeyboardInterrupt to deliver or the script's stop event
// is set; the engine takes over no signal of Python's.
#ifndef KORVANE_PYTHON_STOPFLAG_H
#define KORVANE_PYTHON_STOPFLAG_H

#include <atomic>

#include "cli/system/StopSource.h"

namespace korvane_python {

enum StopRequest : int {
    kKeyboardInterrupt = 1,  // Ctrl+C in the script
    kStopEvent = 2,          // the `stop` event was set
};

class StopFlag : public cli::StopSource {
public:
    StopFlag();
    ~StopFlag() override;
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    // From any thread; the first request is the one the engine sees.
    void Request(StopRequest request);
    bool Requested() const { return request_.load() != 0; }

    serial_line::WaitPoint Waitable() const override;
    int Take() override;
    std::string Name(int request) const override;

private:
    int fd_ = -1;
    std::atomic<int> request_{0};
};

}  // namespace korvane_python

#endif

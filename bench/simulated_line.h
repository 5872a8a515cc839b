// SPDX-License-Identifier: MIT
// The device's side of one benchmark run: the simulated boot loader on a fresh pseudo-terminal,
// with the clock its report uses and the thread it runs on, so that host-side moments and CPU
// time can be set beside what it recorded.
#ifndef KORVANE_BENCH_SIMULATED_LINE_H
#define KORVANE_BENCH_SIMULATED_LINE_H

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/run_record.h"
#include "tools/devsim/simulator.h"

namespace bench {

// Line time of one byte at the paced rate; 0 when unpaced.
double ByteMs(const RunSetup& setup);

class SimulatedLine {
public:
    SimulatedLine(const RunSetup& setup, const devsim::Bytes& image);

    // Starts the device and opens the run's record; its failure says why when the device did
    // not start.
    RunRecord Start();
    const std::string& PortPath() const { return device_->PortPath(); }
    pid_t Thread() const { return thread_; }
    // A moment of this process on the device's clock.
    double DeviceMs(std::chrono::steady_clock::time_point moment) const;

    // Waits until the device has closed the download (the closing frame, or the host's close),
    // stops it and returns the download the host began.
    devsim::Download Finish();

private:
    RunSetup setup_;
    std::unique_ptr<devsim::Simulator> device_;
    std::chrono::steady_clock::time_point epoch_;
    pid_t thread_ = 0;
};

}  // namespace bench

#endif

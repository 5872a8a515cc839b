// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_SIMULATOR_H
#define KORVANE_TOOLS_DEVSIM_SIMULATOR_H

// The simulated boot loader as a whole: opens its line (a fresh pseudo-terminal, or the device
// named in the options), serves downloads on its own thread until stopped, and reports what it
// saw. Every call may come from any thread.
//
//   devsim::Simulator sim(options);
//   if (!sim.Start(&error)) ...
//   setenv("KORVANE_COM1", sim.PortPath().c_str(), 1);
//   ... run the host ...
//   sim.WaitForCompletion(std::chrono::seconds(5));
//   devsim::Report report = sim.Snapshot();

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tools/devsim/line.h"
#include "tools/devsim/options.h"
#include "tools/devsim/report.h"
#include "tools/devsim/shared_report.h"
#include "tools/devsim/waker.h"

namespace devsim {

class Worker;

class Simulator {
public:
    explicit Simulator(Options options);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the line and starts serving. False, with the reason in `error`, when the line (or
    // the link) cannot be set up; Start may be called once.
    bool Start(std::string* error);

    // Ends the thread, closes the line and removes the link. The report stays readable.
    void Stop();

    const std::string& DevicePath() const { return device_path_; }  // the pty's slave or device
    const std::string& PortPath() const;  // the link when there is one, else DevicePath

    Report Snapshot() const;
    std::string JsonReport() const;

    // Waits until `ready` holds for the report, or the time is up; returns what it found.
    bool WaitUntil(const std::function<bool(const Report&)>& ready,
                   std::chrono::milliseconds timeout) const;
    bool WaitForCompletion(std::chrono::milliseconds timeout, int downloads = 1) const;
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;

private:
    Options options_;
    std::unique_ptr<Line> line_;
    LineLink link_;
    std::string device_path_;
    Waker waker_;
    mutable SharedReport shared_;
    std::unique_ptr<Worker> worker_;
    std::thread thread_;
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_SIMULATOR_H

// SPDX-License-Identifier: MIT
// How a benchmark starts the tool and names its simulated ports: the Linux build with the
// simulators' pseudo-terminals, or the Windows build under Wine, with the same ptys mapped as
// COM ports (wine_launcher.h).
#ifndef KORVANE_BENCH_CLI_LAUNCHER_H
#define KORVANE_BENCH_CLI_LAUNCHER_H

#include <string>
#include <vector>

#include "tools/devsim/options.h"
#include "tools/devsim/simulator.h"

namespace bench {

class Launcher {
public:
    virtual ~Launcher() = default;
    // The build, for the figures' headings: "Linux", "Windows, under Wine".
    virtual std::string Name() const = 0;
    // What comes before the tool's own arguments.
    virtual std::vector<std::string> Command() const = 0;
    // Readies the simulator of port `index` (from 0) before it starts.
    virtual void Prepare(int index, devsim::Options* device) const = 0;
    // How the tool's command line names that port once its simulator runs.
    virtual std::string PortArgument(int index, const devsim::Simulator& device) const = 0;
    // Processor time spent for the tool outside its own process since the last call (Wine's
    // server); 0 where there is none.
    virtual double HelperCpuMs() { return 0; }

    // The median wall and CPU time (its helper's too) of `runs` starts of the program that only
    // give its version and end: what a board's figures owe to the start alone.
    void MeasureStart(int runs, double* wallMs, double* cpuMs);
};

// korvane-cli as it is, on the simulators' own ptys.
class LinuxLauncher : public Launcher {
public:
    explicit LinuxLauncher(std::string program) : program_(std::move(program)) {}
    std::string Name() const override { return "Linux"; }
    std::vector<std::string> Command() const override { return {program_}; }
    void Prepare(int, devsim::Options*) const override {}
    std::string PortArgument(int, const devsim::Simulator& device) const override {
        return device.PortPath();
    }

private:
    std::string program_;
};

}  // namespace bench

#endif

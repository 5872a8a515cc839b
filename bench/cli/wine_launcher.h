// SPDX-License-Identifier: MIT
// korvane-cli.exe under Wine, for the benchmarks: a Wine prefix of the benchmark's own (made on
// the first use, which takes Wine about 15 s), COM5 and up mapped once to links in a folder of
// its own, and each run's simulators linked there, so that one Wine session serves every run.
// No other COM number leads anywhere (scripts/wine-ports.sh): Wine would give the machine's own
// serial ports, its console among them, the numbers left free.
//
// The session's server runs in the foreground as a child of the benchmark: the processor time
// it spends for the tool (Wine serves every wait, read and write through it) is counted with
// the tool's own. Wine's start of a program is measured apart, by runs of --version, so that
// the figures can show it and leave it out.
#ifndef KORVANE_BENCH_CLI_WINE_LAUNCHER_H
#define KORVANE_BENCH_CLI_WINE_LAUNCHER_H

#include <sys/types.h>

#include <string>

#include "bench/cli/launcher.h"

namespace bench {

class WineLauncher : public Launcher {
public:
    // The most ports it maps: COM5 to COM255.
    static constexpr int kMostPorts = 251;

    // `exe` is korvane-cli.exe; `prefix` the Wine prefix to use (made when missing).
    WineLauncher(std::string exe, std::string prefix);
    ~WineLauncher() override;
    WineLauncher(const WineLauncher&) = delete;
    WineLauncher& operator=(const WineLauncher&) = delete;

    // Makes the prefix if need be, maps COM5 to COM(4+ports) and no other COM port, and starts
    // the session; false with `error` when Wine cannot run here.
    bool Start(int ports, std::string* error);

    std::string Name() const override { return "Windows, under Wine"; }
    std::vector<std::string> Command() const override;
    void Prepare(int index, devsim::Options* device) const override;
    std::string PortArgument(int index, const devsim::Simulator& device) const override;
    double HelperCpuMs() override;

private:
    std::string LinkOf(int index) const;
    bool StartSession(const std::string& server);

    std::string exe_;
    std::string prefix_;
    std::string wine_;   // the wine program, found on PATH
    std::string links_;  // the folder of the COMn links
    pid_t server_ = -1;
    double serverCpuMs_ = 0;  // at the last HelperCpuMs
};

// Wine names no more ports than COM255: larger counts are left out, and said so on standard
// output.
void WithoutCountsPastWine(std::vector<int>* counts);

}  // namespace bench

#endif

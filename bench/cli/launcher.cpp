// SPDX-License-Identifier: MIT
#include "bench/cli/launcher.h"

#include "bench/cli/program_run.h"
#include "bench/stats.h"

namespace bench {

// Takes medians over `runs` starts with --version; HelperCpuMs() is called before each start to
// discard helper time already run up, so the second call adds only that start's share.
void Launcher::MeasureStart(int runs, double* wallMs, double* cpuMs) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> args = Command();
        args.push_back("--version");
        HelperCpuMs();
        const ProgramRun run = RunProgram(args, true);
        walls.push_back(run.wallMs);
        cpus.push_back(run.cpuMs + HelperCpuMs());
    }
    *wallMs = Median(walls);
    *cpuMs = Median(cpus);
}

}  // namespace bench

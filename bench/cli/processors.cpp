// SPDX-License-Identifier: MIT
#include "bench/cli/processors.h"

#include <algorithm>
#include <vector>

namespace bench {

// Divides the processors the calling thread may use between the simulators and the program under
// test, moving that thread to the simulators' share at once and only handing back the program's
// share for RunProgram to apply.
std::string Processors::Describe() const {
    if (programCount == 0)
        return "the program and the simulated line share every processor";
    return "the program on " + std::to_string(programCount) +
           " processors, the simulated line on " + std::to_string(simulationCount);
}

Processors KeepSimulationApart() {
    Processors processors;
    CPU_ZERO(&processors.program);
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return processors;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    }
    const int count = static_cast<int>(cpus.size());
    if (count < 4)
        return processors;
    // Twelve processors give 12 / 5 = 2 to the program and 10 to the simulators; four give max(1,
    // 0) = 1 and 3.
    const int programCount = std::max(1, count / 5);
    cpu_set_t simulation;
    CPU_ZERO(&simulation);
    for (int i = 0; i < count; ++i)
        CPU_SET(cpus[static_cast<size_t>(i)],
                i < count - programCount ? &simulation : &processors.program);
    if (sched_setaffinity(0, sizeof simulation, &simulation) != 0)
        return processors;
    // Set last, so that a refused mask still reads as no split.
    processors.programCount = programCount;
    processors.simulationCount = count - programCount;
    return processors;
}

}  // namespace bench

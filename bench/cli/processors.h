// SPDX-License-Identifier: MIT
// The simulated line on processors of its own, apart from the program under test: a real line's
// devices cost the host nothing, and simulators that share the program's processors would make
// its turnarounds look longer by their own scheduling. With four processors or more, a fifth of
// them (at least one) are the program's and the rest the simulators'.
#ifndef KORVANE_BENCH_CLI_PROCESSORS_H
#define KORVANE_BENCH_CLI_PROCESSORS_H

#include <sched.h>

#include <string>

namespace bench {

struct Processors {
    cpu_set_t program;
    int programCount = 0;  // 0: no split, everything shares every processor
    int simulationCount = 0;

    // "the program on 3 processors, the simulated line on 12", or that they share.
    std::string Describe() const;
};

// Puts this thread, and so every simulator it starts from now on, on the simulators' share;
// RunProgram puts the program on the rest.
Processors KeepSimulationApart();

}  // namespace bench

#endif

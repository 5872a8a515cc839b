// SPDX-License-Identifier: MIT
// korvane-cli run as a process of its own for a benchmark, with what it cost, and what every
// benchmark of it shares: where the program is, and the image it writes.
#ifndef KORVANE_BENCH_CLI_PROGRAM_RUN_H
#define KORVANE_BENCH_CLI_PROGRAM_RUN_H

#include <functional>
#include <string>
#include <vector>

#include "bench/cli/processors.h"
#include "tools/devsim/wire.h"

namespace bench {

struct ProgramRun {
    double wallMs = 0;    // from its start to its exit
    double cpuMs = 0;     // user and system time, from wait4
    long peakKb = 0;      // its peak resident set, from wait4
    std::string failure;  // why it did not end with status 0; empty when it did
};

// Starts args[0] with `args` and waits for its end; `quiet` sends its output to /dev/null. With
// `processors`, the program runs on its share of them (set as it starts: it has one thread).
ProgramRun RunProgram(const std::vector<std::string>& args, bool quiet = false,
                      const Processors* processors = nullptr);

// A comma-separated list of numbers ("1,16,64"), as --ports takes it; a bad item reads as 0.
std::vector<int> ParsePortCounts(const std::string& text);

// `name` in the folder of the running program.
std::string BesideThisProgram(const char* name);

// A 5120-byte image whose blocks all differ.
devsim::Bytes BenchImage();

// Runs `measure` with the path of BenchImage() written into a new folder under /tmp, removed
// afterwards; its result, or `failed` (with a message for `program`) when the image could not
// be written.
int WithBenchImage(const char* program, int failed,
                   const std::function<int(const std::string& imagePath)>& measure);

}  // namespace bench

#endif

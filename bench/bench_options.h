// SPDX-License-Identifier: MIT
// The benchmark's command line.
#ifndef KORVANE_BENCH_BENCH_OPTIONS_H
#define KORVANE_BENCH_BENCH_OPTIONS_H

#include <string>

namespace bench {

struct BenchOptions {
    int runs = 5;  // of each kind: paced, then unpaced
    bool help = false;
};

extern const char kUsage[];

// False, with the reason in `error`, for anything it does not know.
bool ParseBenchOptions(int argc, char** argv, BenchOptions* options, std::string* error);

}  // namespace bench

#endif

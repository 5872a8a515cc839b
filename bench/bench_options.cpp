// SPDX-License-Identifier: MIT
#include "bench/bench_options.h"

#include <cstdlib>
#include <cstring>

namespace bench {
namespace {

// The limit is also written out in the usage text and in the error for --runs; the three have to
// change together.
constexpr int kMaxRuns = 100;

// Accepts a number only if it fills the whole text: "5x" stops at the x and "" converts nothing,
// so both fail. A number too large for long is clamped by strtol and fails the range test. On
// failure *runs keeps its value.
bool ParseRuns(const char* text, int* runs) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kMaxRuns)
        return false;
    *runs = static_cast<int>(value);
    return true;
}

}  // namespace

const char kUsage[] =
    "usage: korvane-bench [--runs N]\n"
    "  Makes N complete downloads (default 5, at most 100) through the program's main dialog\n"
    "  against the simulated device pacing 19200 baud, N without pacing, then N of each with a\n"
    "  bare host that sets the floor, and prints the medians. Exit status: 0 when every run went\n"
    "  through and every target was met, 1 when a target was missed, 2 when a run failed.\n";

// Parsing goes on after --help, so an unknown argument behind it still fails. A repeated --runs
// overrides the earlier one, and a --runs without a value is reported as unknown.
bool ParseBenchOptions(int argc, char** argv, BenchOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options->help = true;
        } else if (std::strcmp(arg, "--runs") == 0 && i + 1 < argc) {
            if (!ParseRuns(argv[++i], &options->runs)) {
                *error = std::string("--runs wants a number from 1 to 100, not ") + argv[i];
                return false;
            }
        } else {
            *error = std::string("unknown argument: ") + arg;
            return false;
        }
    }
    return true;
}

}  // namespace bench

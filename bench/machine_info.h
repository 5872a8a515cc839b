// SPDX-License-Identifier: MIT
// The machine a benchmark ran on, so that figures from two machines can be told apart.
#ifndef KORVANE_BENCH_MACHINE_INFO_H
#define KORVANE_BENCH_MACHINE_INFO_H

#include <string>

namespace bench {

// "CPU model, N processors, kernel release", from /proc/cpuinfo, sysconf and uname.
std::string DescribeMachine();

// The 1-minute load average, or -1 when it cannot be read: other work on the machine shows in
// the tail of the figures.
double LoadAverage();

}  // namespace bench

#endif

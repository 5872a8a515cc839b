// SPDX-License-Identifier: MIT
// What the process spends: CPU time of the whole process and of any one of its threads, and the
// peak resident memory so far.
#ifndef KORVANE_BENCH_PROCESS_USAGE_H
#define KORVANE_BENCH_PROCESS_USAGE_H

#include <sys/types.h>

#include <set>

namespace bench {

// User and system time of every thread, ended ones included.
double ProcessCpuMs();

// Peak resident set of the process since it started, in kilobytes.
long PeakResidentKb();

// The ids of the process's live threads, and the caller's.
std::set<pid_t> LiveThreads();
pid_t CurrentThread();

// CPU time of a live thread of this process, with nanosecond grain; 0 once it has ended.
double ThreadCpuMs(pid_t tid);

}  // namespace bench

#endif

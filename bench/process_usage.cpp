// SPDX-License-Identifier: MIT
#include "bench/process_usage.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {
namespace {

// Reads the process's CPU time and peak memory from getrusage and its threads from
// /proc/self/task, as running totals, so a caller subtracts two readings to get the cost of a
// span.
double Ms(const timeval& time) {
    return time.tv_sec * 1000.0 + time.tv_usec / 1000.0;
}

}  // namespace

double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Ms(usage.ru_utime) + Ms(usage.ru_stime);
}

long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::set<pid_t> LiveThreads() {
    std::set<pid_t> threads;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return threads;
    while (dirent* entry = readdir(dir)) {
        // The entries "." and ".." turn into 0 here and are dropped by the test below.
        const int tid = std::atoi(entry->d_name);
        if (tid > 0)
            threads.insert(tid);
    }
    closedir(dir);
    return threads;
}

pid_t CurrentThread() {
    return gettid();
}

// The scheduler's account (first field of schedstat) is kept in nanoseconds, unlike the tick
// counts of stat.
double ThreadCpuMs(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long ns = 0;
    // A thread that ended after it was listed has no file any more, so the read fails and it
    // counts as 0.
    if (!(in >> ns))
        return 0;
    return static_cast<double>(ns) / 1e6;
}

}  // namespace bench

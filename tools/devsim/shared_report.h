// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_SHARED_REPORT_H
#define KORVANE_TOOLS_DEVSIM_SHARED_REPORT_H

// The report as the simulator's thread writes it and other threads read and wait on it.

#include <condition_variable>
#include <mutex>

#include "tools/devsim/report.h"

namespace devsim {

struct SharedReport {
    std::mutex mutex;
    std::condition_variable changed;  // notified after every change
    Report report;
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_SHARED_REPORT_H

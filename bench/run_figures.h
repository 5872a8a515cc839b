// SPDX-License-Identifier: MIT
// The figures of one run, worked out from what the device recorded on its clock.
//
// With pacing, the device stamps a received byte with the end of its stop bit, hands each byte
// it sends to the host at the end of its stop bit, and stamps a reply when its last byte has
// gone. A host frame that starts when the line falls idle arrives one byte time after it began:
//   turnaround = first byte of the host frame arriving - one byte time
//                - the later of: the end of the device's reply before it, the end of a sync
//                  byte that still held the line
// that is, the time the line lay idle because the host had not answered yet. The device's own
// share is measured the same way: from the end of a host frame to the first bit of its reply.
#ifndef KORVANE_BENCH_RUN_FIGURES_H
#define KORVANE_BENCH_RUN_FIGURES_H

#include <vector>

#include "bench/run_record.h"

namespace bench {

struct RunFigures {
    // From the first command frame's first bit to the final box. A write to a pseudo-terminal
    // does not wait for line time, so the box counts from the closing frame's arrival.
    double elapsedMs = 0;
    size_t lineBytes = 0;               // bytes in either direction within that time
    double lineMs = 0;                  // their line time
    double deviceMs = 0;                // the device's processing within that time
    double limitMs = 0;                 // lineMs + deviceMs: the fastest a host could make it
    double ratio = 0;                   // elapsedMs / limitMs; 0 without pacing
    double boxLatencyMs = 0;            // closing frame written to the box open
    std::vector<double> turnaroundsMs;  // one per host frame
    std::vector<double> syncPeriodsMs;  // between the sync bytes the device took before greeting
};

RunFigures ComputeFigures(const RunRecord& record);

}  // namespace bench

#endif

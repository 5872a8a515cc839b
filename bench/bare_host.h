// SPDX-License-Identifier: MIT
// A host without the program: the protocol engine alone, on one thread that spins on the
// pseudo-terminal as the receive worker does and answers at once, with no window, message,
// timer or file in between. Its turnarounds are the floor that the pseudo-terminal and the
// simulated device set; what the program adds to them is the program's own share.
#ifndef KORVANE_BENCH_BARE_HOST_H
#define KORVANE_BENCH_BARE_HOST_H

#include "bench/download_run.h"

namespace bench {

// One download on a fresh simulated line; its final moment is the closing frame's write.
RunRecord RunBareHost(const RunSetup& setup, const devsim::Bytes& image);

}  // namespace bench

#endif

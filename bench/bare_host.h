// SPDX-License-Identifier: MIT
// A host without the program: korvane-cli's run of one board (cli/run/FlashRun.h) on the tool's
// own port, driven by a thread that spins on the pseudo-terminal, calling in at once when there is
// something to read, to write or to time, with no window, message, wait or file in between.
// Its turnarounds are the floor that the pseudo-terminal and the simulated device set; what the
// program adds to them is the program's own share.
#ifndef KORVANE_BENCH_BARE_HOST_H
#define KORVANE_BENCH_BARE_HOST_H

#include "bench/download_run.h"

namespace bench {

// One download on a fresh simulated line; its final moment is the closing frame's write.
RunRecord RunBareHost(const RunSetup& setup, const devsim::Bytes& image);

}  // namespace bench

#endif

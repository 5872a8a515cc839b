// SPDX-License-Identifier: MIT
// The pace of the simulated devices: the boot loader's line, each byte a start bit, its data
// bits and a stop bit long.
#ifndef KORVANE_BENCH_LINE_PACE_H
#define KORVANE_BENCH_LINE_PACE_H

#include "protocol/LoaderLine.h"

namespace bench {

constexpr int kPaceBaud = static_cast<int>(LINE_BAUD_RATE);
constexpr double kPacedByteMs = (1 + LINE_DATA_BITS + LINE_STOP_BITS) * 1000.0 / kPaceBaud;

}  // namespace bench

#endif

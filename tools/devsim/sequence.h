// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_SEQUENCE_H
#define KORVANE_TOOLS_DEVSIM_SEQUENCE_H

// The order of a download as the device expects it: setup1, setup2, five repeats, prepare, the
// forty data blocks at addresses 0 to 4992, then the closing frame. A greeting sent in the middle
// starts the handshake over; the host keeps counting its repeats across that restart, so the
// device expects only the repeats still missing from the five.

#include <string>
#include <vector>

#include "tools/devsim/violations.h"
#include "tools/devsim/wire.h"

namespace devsim {

enum class Stage { kSetup1, kSetup2, kRepeats, kData, kFinish, kClosed };

struct Expectation {
    Stage stage = Stage::kSetup1;
    int repeats_left = kHandshakeRepeats;
    int next_block = 0;
};

struct Finding {
    ViolationKind kind;
    std::string detail;
};

struct FrameVerdict {
    uint8_t command = 0;
    int block = -1;  // a data frame at a valid block address: its block number
    std::vector<Finding> findings;
};

// Judges a well-formed host frame and moves the expectation on by what the frame is, so that
// one wrong frame gives one finding rather than a finding for every frame after it.
FrameVerdict JudgeFrame(const Bytes& frame, Expectation* expectation);

// After a greeting the host begins again with setup1.
void RestartHandshake(Expectation* expectation);

// The command the expectation waits for next.
uint8_t ExpectedCommand(const Expectation& expectation);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_SEQUENCE_H

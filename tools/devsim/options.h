// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_OPTIONS_H
#define KORVANE_TOOLS_DEVSIM_OPTIONS_H

// Everything the simulated boot loader can be told: where it listens and how it misbehaves.
//
// Numbering. Replies count the device frames of one download: reply 0 is the greeting, reply k
// answers the k-th host frame (1 setup1, 2 setup2, 3-7 the repeats, 8 prepare, 9-48 the data
// blocks, 49 the frame after the last echo). Blocks are numbered 0 to 39 (address / 128).

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tools/devsim/wire.h"

namespace devsim {

// A set of reply or block numbers, or all of them.
struct Selection {
    std::set<int> numbers;
    bool all = false;

    bool Contains(int number) const { return all || numbers.count(number) != 0; }
    bool Empty() const { return !all && numbers.empty(); }
};

enum class LogLevel { kSummary, kDetail };
using LogSink = std::function<void(LogLevel, const std::string&)>;

struct Options {
    // The line: a pseudo-terminal (device empty), optionally linked at `link`, or a real device.
    std::string device;
    std::string link;

    // Greeting: sync bytes within boot_delay of a download's first byte are ignored; the device
    // greets once it has taken syncs_before_greeting of the others.
    std::chrono::milliseconds boot_delay{0};
    int syncs_before_greeting = 1;

    std::chrono::milliseconds reply_delay{0};  // processing time before every reply
    // A further random time below this before every reply, drawn from `seed`: lines simulated
    // side by side then run out of step, as real ones do, instead of every byte of theirs
    // arriving at the same moment.
    std::chrono::microseconds reply_jitter{0};
    unsigned seed = 0;

    Selection refuse_blocks;     // answer these data blocks with status 0x81 (not stored)
    Selection wrong_sum_blocks;  // echo the block sum plus one for these blocks
    Selection bad_checksum;      // replies whose checksum byte is off by one
    Selection bad_end;           // replies whose end byte is not 0x16
    Selection split;             // replies written in pieces
    int split_bytes = 4;
    int split_at = 0;  // when not 0: two pieces, cut after this many bytes, instead
    std::chrono::milliseconds split_gap{5};
    Selection doubled;  // replies written twice in one write
    Selection noisy;    // replies preceded by the noise bytes in the same write
    Bytes noise = {0x00, 0xFF, 0x55, 0xAA};
    Selection greet_again;  // replies replaced by the greeting: the host starts over
    int silent_after = -1;  // no reply numbered above this; -1: never silent
    Selection stall;        // replies held back for stall_time, then sent: a busy loader
    std::chrono::milliseconds stall_time{11000};

    // After the last echo, one more frame so that the host sends its closing frame; left out
    // when the host has sent something by then.
    bool final_frame = true;
    std::chrono::milliseconds final_delay{100};

    // Line timing on a pty: 0 leaves bytes unpaced; otherwise each byte written takes 10 bit
    // times and each byte received counts as arriving 10 bit times after the one before.
    int pace_baud = 0;

    std::optional<Bytes> expected_image;  // compared with what was stored, zero padded

    // A production line: `boards` boards one after another in one fixture (0: one board that
    // serves every download). A board's download ends with the closing frame, when the host goes
    // back to sync bytes, or when the line closes after a download began; the next board is in
    // `gap` later, and sync bytes meanwhile find no boot loader. The misbehaviours above apply
    // to the boards in `misbehaving_boards` (numbered from 1), or to every board when it is
    // empty. A board that took its image runs its program, which sends `chatter` every
    // `chatter_period` until the board is taken out.
    int boards = 0;
    std::chrono::milliseconds gap{500};
    Selection misbehaving_boards;
    Bytes chatter;
    std::chrono::milliseconds chatter_period{100};

    LogSink log;  // called on the simulator's thread; may be empty
};

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_OPTIONS_H

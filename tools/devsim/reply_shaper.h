// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_REPLY_SHAPER_H
#define KORVANE_TOOLS_DEVSIM_REPLY_SHAPER_H

// Turns a device frame into the writes that carry it, with the misbehaviours asked for its
// reply number: a damaged checksum or end byte, noise in front, a second copy in the same write,
// pieces with a gap between them.

#include <chrono>
#include <string>
#include <vector>

#include "tools/devsim/options.h"
#include "tools/devsim/report.h"

namespace devsim {

struct ReplyStep {
    std::chrono::milliseconds delay{0};  // before the first byte
    std::vector<Bytes> pieces;           // one write each
    std::chrono::milliseconds gap{0};    // between two pieces
    ReplyRecord record;                  // time_ms is filled in once written
    std::string damage;                  // how the frame was damaged; empty when intact
    // A prompt answers no host frame: it is dropped when the host has sent something while it
    // waited to go out, and a host need not wait for it before its next frame.
    bool prompt = false;
};

ReplyStep ShapeReply(const Options& options, int number, const std::string& kind, Bytes frame,
                     std::chrono::milliseconds delay);

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_REPLY_SHAPER_H

// SPDX-License-Identifier: MIT
// Gathers the bytes a device sends until they hold a frame the engine takes.
//
// Line noise must never hide a frame: a stray 0x46 at power-on, or between two replies, would
// otherwise stand in front of the real frame forever, since the engine tries only the first
// 0x46 of what it is given. So the gatherer offers the engine the bytes from each 0x46 in turn
// and drops whatever can no longer begin a frame; what it keeps stays within one frame's size.
#ifndef KORVANE_CLI_RUN_REPLYGATHERER_H
#define KORVANE_CLI_RUN_REPLYGATHERER_H

#include <cstdint>
#include <vector>

#include "protocol/LoaderProtocol.h"

namespace cli {

struct GatheredReply {
    enum Kind {
        kNeedMore,  // no usable frame yet
        kTaken,     // the engine took a frame; `result` is what it asks for next
        kRejected,  // a well-formed frame the engine would not take (a refused or wrong echo)
    };
    Kind kind = kNeedMore;
    int result = PR_NEED_MORE;
    std::vector<uint8_t> frame;  // the frame taken or rejected
};

class ReplyGatherer {
public:
    void Append(const uint8_t* data, size_t count);
    // Offers the gathered bytes to `engine`. A frame taken consumes everything gathered, as in
    // the window: bytes behind it in the same batch are not looked at.
    GatheredReply Offer(CLoaderProtocol& engine);
    void Clear() { bytes_.clear(); }
    size_t Size() const { return bytes_.size(); }

private:
    void DropDeadStarts();

    std::vector<uint8_t> bytes_;
};

}  // namespace cli

#endif

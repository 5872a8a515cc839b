// SPDX-License-Identifier: MIT
#include "cli/run/ReplyGatherer.h"

#include <algorithm>

namespace cli {
namespace {

// Whether a frame starting at `start` is complete enough to be judged: the engine looks at no
// fewer than DEVICE_FRAME_MIN_RECEIVED bytes, and a frame has its length value plus two.
bool CanBeJudged(const std::vector<uint8_t>& bytes, size_t start) {
    const size_t available = bytes.size() - start;
    if (available < DEVICE_FRAME_MIN_RECEIVED)
        return false;
    const size_t frameBytes = size_t{bytes[start + FRAME_OFS_LENGTH_LOW]} + FRAME_TRAILER_BYTES;
    return available >= frameBytes;
}

std::vector<uint8_t> FrameAt(const std::vector<uint8_t>& bytes, size_t start) {
    const size_t frameBytes = size_t{bytes[start + FRAME_OFS_LENGTH_LOW]} + FRAME_TRAILER_BYTES;
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(start),
                                bytes.begin() + static_cast<long>(start + frameBytes));
}

}  // namespace

void ReplyGatherer::Append(const uint8_t* data, size_t count) {
    bytes_.insert(bytes_.end(), data, data + count);
}

GatheredReply ReplyGatherer::Offer(CLoaderProtocol& engine) {
    for (size_t start = 0; start < bytes_.size(); ++start) {
        if (bytes_[start] != FRAME_HEAD_1)
            continue;
        const BYTE* from = bytes_.data() + start;
        const int available = static_cast<int>(bytes_.size() - start);
        const int result = engine.ParseReply(from, available);
        if (result != PR_NEED_MORE) {
            GatheredReply reply{GatheredReply::kTaken, result, FrameAt(bytes_, start)};
            bytes_.clear();
            return reply;
        }
        // A frame that passes every test of the format and still does not move the engine on
        // is an answer it refuses to take: only the echo test of the data phase does that.
        if (FindDeviceFrame(from, available) == 0)
            return {GatheredReply::kRejected, PR_NEED_MORE, FrameAt(bytes_, start)};
    }
    DropDeadStarts();
    return {};
}

// Everything in front of the first 0x46 that may still begin a frame goes.
void ReplyGatherer::DropDeadStarts() {
    size_t keep = 0;
    while (keep < bytes_.size() && (bytes_[keep] != FRAME_HEAD_1 || CanBeJudged(bytes_, keep)))
        ++keep;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(keep));
}

}  // namespace cli

// SPDX-License-Identifier: MIT
#include "tools/devsim/reply_shaper.h"

#include <algorithm>

namespace devsim {

namespace {

// Builds the writes for one reply in a fixed order: damage the frame, put noise in front, add the
// second copy, then cut the result into pieces. The second copy therefore carries the same damage,
// and a cut position counts from the first noise byte. Each option looks up the reply number on
// its own, so several misbehaviours can fall on one reply.
constexpr uint8_t kDamagedEnd = 0x00;

// Two pieces when cut_at is not 0 and falls inside the bytes; pieces of piece_bytes otherwise.
std::vector<Bytes> SplitIntoPieces(const Bytes& bytes, size_t piece_bytes, size_t cut_at) {
    // For 10 bytes, cut_at 4 gives pieces of 4 and 6, and cut_at 10 or more gives one piece.
    if (cut_at > 0) {
        const size_t cut = std::min(cut_at, bytes.size());
        std::vector<Bytes> pieces{Bytes(bytes.begin(), bytes.begin() + cut)};
        if (cut < bytes.size()) {
            pieces.emplace_back(bytes.begin() + cut, bytes.end());
        }
        return pieces;
    }
    std::vector<Bytes> pieces;
    // piece_bytes must not be 0, or the offset would never advance; ShapeReply splits only when
    // split_bytes is positive. Ten bytes in pieces of 4 give 4, 4 and 2.
    for (size_t offset = 0; offset < bytes.size(); offset += piece_bytes) {
        const size_t end = std::min(bytes.size(), offset + piece_bytes);
        pieces.emplace_back(bytes.begin() + offset, bytes.begin() + end);
    }
    return pieces;
}

}  // namespace

ReplyStep ShapeReply(const Options& options, int number, const std::string& kind, Bytes frame,
                     std::chrono::milliseconds delay) {
    ReplyStep step;
    // Index of the checksum, with the end byte right after it. The frame must have at least two
    // bytes, or the subtraction wraps.
    const size_t length = frame.size() - 2;
    if (options.bad_checksum.Contains(number)) {
        // Adding one changes the byte whatever it was, as 0xFF wraps to 0x00.
        ++frame[length];
        step.damage = "damaged checksum";
    }
    if (options.bad_end.Contains(number)) {
        frame[length + 1] = kDamagedEnd;
        step.damage += step.damage.empty() ? "damaged end byte" : " and end byte";
    }
    Bytes written;
    if (options.noisy.Contains(number)) {
        written = options.noise;
    }
    written.insert(written.end(), frame.begin(), frame.end());
    if (options.doubled.Contains(number)) {
        written.insert(written.end(), frame.begin(), frame.end());
    }

    step.delay = delay + (options.stall.Contains(number) ? options.stall_time
                                                         : std::chrono::milliseconds(0));
    // split_bytes has to be positive even when split_at chooses the cut. A negative split_at
    // counts as 0 and gives equal pieces.
    const bool split = options.split.Contains(number) && options.split_bytes > 0;
    step.pieces = split ? SplitIntoPieces(written, static_cast<size_t>(options.split_bytes),
                                          static_cast<size_t>(std::max(options.split_at, 0)))
                        : std::vector<Bytes>{written};
    step.gap = split ? options.split_gap : std::chrono::milliseconds(0);
    step.record.number = number;
    step.record.kind = kind;
    step.record.frame = frame;
    step.record.written = written;
    for (const Bytes& piece : step.pieces) {
        step.record.writes.push_back(piece.size());
    }
    return step;
}

}  // namespace devsim

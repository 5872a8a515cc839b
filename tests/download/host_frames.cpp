// SPDX-License-Identifier: MIT
#include "tests/download/host_frames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hostframes {

// Compares recorded host frames with the image they should carry. Data frames are picked out by
// size and by a zero at byte 5, then their address selects the part of the padded image to match.
// The checks on order and count build on the same helpers.
std::vector<uint8_t> Padded(std::vector<uint8_t> image) {
    image.resize(40 * kBlockBytes, 0);
    return image;
}

bool IsDataFrame(const Frame& frame) {
    // The size is tested first, so byte 5 exists when it is read.
    return frame.size() == kDataFrameBytes && frame[5] == 0x00;
}

// Big-endian: bytes 00 00 04 80 give 1152, the start of block 9.
uint32_t DataAddress(const Frame& frame) {
    return (uint32_t{frame[6]} << 24) | (uint32_t{frame[7]} << 16) | (uint32_t{frame[8]} << 8) |
           frame[9];
}

Frames DataFramesOf(const Frames& frames) {
    Frames data;
    std::copy_if(frames.begin(), frames.end(), std::back_inserter(data), IsDataFrame);
    return data;
}

void ExpectHandshake(const Frames& frames) {
    ASSERT_GE(frames.size(), kHandshakeFrames);
    EXPECT_EQ(frames[0], kSetup1);
    EXPECT_EQ(frames[1], kSetup2);
    for (int i = 2; i < 7; ++i)
        EXPECT_EQ(frames[i], kRepeat) << "repeat " << i - 1;
    EXPECT_EQ(frames[7], kPrepare);
}

void ExpectDataFrames(const Frames& frames, const std::vector<uint8_t>& image, int count) {
    ASSERT_GE(frames.size(), kHandshakeFrames + count);
    for (int k = 0; k < count; ++k) {
        const Frame& f = frames[kHandshakeFrames + k];
        ASSERT_TRUE(IsDataFrame(f)) << "data frame " << k;
        EXPECT_EQ(DataAddress(f), k * kBlockBytes) << "data frame " << k;
    }
    // Covers every data frame present, even those beyond `count`.
    ExpectPayloadsFromImage(frames, image);
}

// A closing frame counts as extra, so callers drop it first.
void ExpectHandshakeAndBlocksOnly(const Frames& frames, const std::vector<uint8_t>& image,
                                  int count) {
    ExpectHandshake(frames);
    ExpectDataFrames(frames, image, count);
    EXPECT_EQ(frames.size(), kHandshakeFrames + count) << "nothing after block " << count - 1;
}

void ExpectPayloadsFromImage(const Frames& frames, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> padded = Padded(image);
    for (const Frame& f : DataFramesOf(frames)) {
        uint32_t address = DataAddress(f);
        // Keeps the comparison inside the padded image: the last address that passes is 4992.
        ASSERT_LE(address + kBlockBytes, padded.size());
        EXPECT_TRUE(std::equal(f.begin() + 12, f.begin() + 140, padded.begin() + address))
            << "payload at " << address;
    }
}

}  // namespace hostframes

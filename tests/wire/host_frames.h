// SPDX-License-Identifier: MIT
// The host frames of a download as literal bytes: the one record of what the program must put
// on the wire, for every test that checks it. Written from the wire format alone, with nothing
// of protocol/ or of the simulator, so that it checks both rather than repeating them.
#ifndef KORVANE_TESTS_WIRE_HOST_FRAMES_H
#define KORVANE_TESTS_WIRE_HOST_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hostframes {

using Frame = std::vector<uint8_t>;
using Frames = std::vector<Frame>;

// Head 46 B9 6A, 00, the length, the command, its bytes, the sum of all before it plus one, 16.
inline const Frame kSetup1 = {0x46, 0xB9, 0x6A, 0x00, 0x0C, 0x8F, 0x80,
                              0xFD, 0x00, 0x00, 0x00, 0x83, 0x05, 0x16};
inline const Frame kSetup2 = {0x46, 0xB9, 0x6A, 0x00, 0x08, 0x8E, 0x80, 0xFD, 0x7D, 0x16};
inline const Frame kRepeat = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x80, 0xF0, 0x16};
inline const Frame kPrepare = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x84, 0xF4, 0x16};
inline const Frame kFinish = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x82, 0xF2, 0x16};

constexpr size_t kHandshakeFrames = 8;  // setup1, setup2, five repeats, prepare
constexpr size_t kBlockBytes = 128;
constexpr size_t kDataFrameBytes = 142;

// setup1, setup2, five repeats, prepare.
inline Frames HandshakeFrames() {
    return {kSetup1, kSetup2, kRepeat, kRepeat, kRepeat, kRepeat, kRepeat, kPrepare};
}

// The data frame for the block at `address` (big-endian): the payload padded with zeros to 128
// bytes.
inline Frame DataFrameAt(uint32_t address, Frame payload) {
    Frame frame = {0x46,
                   0xB9,
                   0x6A,
                   0x00,
                   0x8C,
                   0x00,
                   static_cast<uint8_t>(address >> 24),
                   static_cast<uint8_t>(address >> 16),
                   static_cast<uint8_t>(address >> 8),
                   static_cast<uint8_t>(address),
                   0x00,
                   0x80};
    payload.resize(kBlockBytes, 0x00);
    frame.insert(frame.end(), payload.begin(), payload.end());
    unsigned sum = 1;
    for (uint8_t byte : frame)
        sum += byte;
    frame.push_back(static_cast<uint8_t>(sum));
    frame.push_back(0x16);
    return frame;
}

// The data frame of `block` (0-39): the image's bytes at block * 128, zeros past its end.
inline Frame DataFrame(const Frame& image, int block) {
    const size_t address = static_cast<size_t>(block) * kBlockBytes;
    Frame payload;
    for (size_t i = address; i < address + kBlockBytes && i < image.size(); ++i)
        payload.push_back(image[i]);
    return DataFrameAt(static_cast<uint32_t>(address), payload);
}

}  // namespace hostframes

#endif

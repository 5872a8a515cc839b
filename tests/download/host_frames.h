// SPDX-License-Identifier: MIT
// Checks of what the device received against the host frames a download must put on the wire.
#ifndef KORVANE_TESTS_DOWNLOAD_HOST_FRAMES_H
#define KORVANE_TESTS_DOWNLOAD_HOST_FRAMES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/wire/host_frames.h"

namespace hostframes {

// The image as the device stores it: zero bytes after the file's end, 5120 bytes in all.
std::vector<uint8_t> Padded(std::vector<uint8_t> image);

bool IsDataFrame(const Frame& frame);
uint32_t DataAddress(const Frame& frame);
Frames DataFramesOf(const Frames& frames);

// setup1, setup2, five repeats and prepare at the start of `frames`.
void ExpectHandshake(const Frames& frames);
// The first `count` data frames after the handshake: addresses 0, 128, ... and the image's
// bytes as their payload.
void ExpectDataFrames(const Frames& frames, const std::vector<uint8_t>& image, int count = 40);
// The handshake, then exactly `count` data frames of the image, and nothing after them.
void ExpectHandshakeAndBlocksOnly(const Frames& frames, const std::vector<uint8_t>& image,
                                  int count);
// Every data frame in `frames` carries the image's bytes at its own address.
void ExpectPayloadsFromImage(const Frames& frames, const std::vector<uint8_t>& image);

}  // namespace hostframes

#endif

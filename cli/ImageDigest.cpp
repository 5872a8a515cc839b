// SPDX-License-Identifier: MIT
// SHA-256 by Nettle.
#include "cli/ImageDigest.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace cli {

// Hashes a zero-filled buffer of IMAGE_MAX_BYTES with the image copied to its front, so a shorter
// image is padded and bytes past that size do not count.
std::string ChipBytesSha256(const FirmwareImage& image) {
    std::vector<uint8_t> chip(size_t{IMAGE_MAX_BYTES}, 0);
    std::copy_n(image.bytes.begin(), std::min(image.bytes.size(), size_t{IMAGE_MAX_BYTES}),
                chip.begin());
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, chip.size(), chip.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    std::string text;
    for (uint8_t byte : digest) {
        // Two digits and the closing null; %02x keeps a leading zero, so 0x0A adds "0a".
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

}  // namespace cli

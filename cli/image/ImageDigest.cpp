// SPDX-License-Identifier: MIT
#include "cli/image/ImageDigest.h"

#include <algorithm>
#include <cstdio>

namespace cli {

std::string ChipBytesSha256(const FirmwareImage& image) {
    std::vector<uint8_t> chip(size_t{IMAGE_MAX_BYTES}, 0);
    // The smaller of the two sizes keeps the copy inside `chip`; the rest stays zero.
    std::copy_n(image.bytes.begin(), std::min(image.bytes.size(), size_t{IMAGE_MAX_BYTES}),
                chip.begin());
    return Sha256Hex(chip);
}

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
    Sha256Digest digest{};
    if (!Sha256(bytes, &digest))
        return "";
    std::string text;
    for (uint8_t byte : digest) {
        // Two digits and the terminating NUL. The padding keeps leading zeros, so 0x0A gives "0a"
        // and 32 bytes give 64 digits.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

}  // namespace cli

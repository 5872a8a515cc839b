// SPDX-License-Identifier: MIT
// SHA-256 by Nettle.
#include <nettle/sha2.h>

#include "cli/image/ImageDigest.h"

namespace cli {

// Nettle's calls return no status, so this version always reports success.
bool Sha256(const std::vector<uint8_t>& data, Sha256Digest* digest) {
    // Stops the build if the digest array and Nettle's digest size ever differ.
    static_assert(sizeof(Sha256Digest) == SHA256_DIGEST_SIZE, "a SHA-256 digest is 32 bytes");
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, data.size(), data.data());
    sha256_digest(&context, digest->size(), digest->data());
    return true;
}

}  // namespace cli

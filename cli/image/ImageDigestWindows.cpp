// SPDX-License-Identifier: MIT
// SHA-256 by Windows' own cryptography (CNG, bcrypt.dll).
#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on

#include "cli/image/ImageDigest.h"

namespace cli {

bool Sha256(const std::vector<uint8_t>& data, Sha256Digest* digest) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return false;
    const bool hashed = BCRYPT_SUCCESS(BCryptHash(
        algorithm, nullptr, 0, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()),
        digest->data(), static_cast<ULONG>(digest->size())));
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return hashed;
}

}  // namespace cli

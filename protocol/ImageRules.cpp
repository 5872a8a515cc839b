// SPDX-License-Identifier: MIT
#include "protocol/ImageRules.h"

// Sorts a file length into empty, too long or accepted; exactly 5120 bytes still passes.
int CheckImageLength(ULONGLONG nLength) {
    if (nLength == 0)
        return IMAGE_EMPTY;
    if (nLength > static_cast<ULONGLONG>(IMAGE_MAX_BYTES))
        return IMAGE_TOO_LONG;
    return IMAGE_ACCEPTED;
}

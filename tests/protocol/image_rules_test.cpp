// SPDX-License-Identifier: MIT
// The one rule of an image's length, which the window and the command-line tool both apply.
#include <gtest/gtest.h>

#include "protocol/ImageRules.h"

namespace {

TEST(CheckImageLength, TakesOneToTheCapacity) {
    struct Case {
        ULONGLONG nLength;
        int nExpected;
    };
    const Case cases[] = {
        {0, IMAGE_EMPTY},
        {1, IMAGE_ACCEPTED},
        {IMAGE_MAX_BYTES, IMAGE_ACCEPTED},
        {IMAGE_MAX_BYTES + 1, IMAGE_TOO_LONG},
        // A length that a 32-bit count would wrap to a small one.
        {0x100000000ULL + 1, IMAGE_TOO_LONG},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckImageLength(c.nLength), c.nExpected) << c.nLength;
}

}  // namespace

// SPDX-License-Identifier: MIT
// The one COM name rule of the window, the Linux face and korvane-cli.
#include <gtest/gtest.h>

#include "platform/com_names/com_names.h"

namespace {

TEST(ComNamesTest, NumberOfANameInEitherFormAndTheNamesWrittenWrong) {
    const struct {
        const char* name;
        int bare;           // ParseComName
        int deviceForm;     // ParseComDeviceName
        bool writtenWrong;  // IsMalformedComName
    } cases[] = {
        {"COM1", 1, 1, false},
        {"com12", 12, 12, false},
        {"CoM2", 2, 2, false},
        {"COM255", 255, 255, false},
        {"COM256", 256, 256, false},  // the default size of Windows' COM port database
        {"COM4096", 4096, 4096, false},
        {"\\\\.\\COM4", 0, 4, false},
        {"\\\\.\\com4096", 0, 4096, false},
        {"COM0", 0, 0, true},
        {"COM01", 0, 0, true},
        {"com007", 0, 0, true},
        {"COM4097", 0, 0, true},
        {"COM99999999999", 0, 0, true},
        {"\\\\.\\COM0", 0, 0, false},  // a device path, for the open to judge
        {"COM", 0, 0, false},
        {"COM1 ", 0, 0, false},
        {"COM-1", 0, 0, false},
        {"COM1x", 0, 0, false},
        {"LPT1", 0, 0, false},
        {"\\\\.\\", 0, 0, false},
        {"\\\\?\\COM1", 0, 0, false},
        {"/tmp/com1", 0, 0, false},  // a path names no COM number
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(com_names::ParseComName(c.name), c.bare) << c.name;
        EXPECT_EQ(com_names::ParseComDeviceName(c.name), c.deviceForm) << c.name;
        EXPECT_EQ(com_names::IsMalformedComName(c.name), c.writtenWrong) << c.name;
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
// A line format in termios flags, without a device (ptys keep to 8 bits, no parity).
#include <gtest/gtest.h>

#include "platform/serial_line/src/format_flags.h"

namespace {

using serial_line::LineFormat;
using serial_line::Parity;
using serial_line::StopBits;

// The control bits a line format decides. Comparisons are masked with it, so bits outside it, such
// as CLOCAL and CREAD, are checked apart.
constexpr tcflag_t kCflagsOfFormat = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
constexpr tcflag_t kIflagsOfFormat = INPCK | IXON | IXOFF;

TEST(FormatFlagsTest, EachFormatHasItsFlagsAndReadsBack) {
    // Mark and space parity both need CMSPAR, and PARODD tells them apart. One and a half and two
    // stop bits share CSTOPB, so reading back must go by the size: with 5 data bits it means one
    // and a half, with 6 or 8 two.
    const struct {
        int size;
        Parity parity;
        StopBits stopBits;
        bool rtsCts;
        bool xonOut;
        tcflag_t cflags;
        tcflag_t iflags;
    } cases[] = {
        {8, Parity::kNone, StopBits::kOne, false, false, CS8, 0},
        {7, Parity::kEven, StopBits::kOne, false, false, CS7 | PARENB, 0},
        {8, Parity::kOdd, StopBits::kTwo, false, false, CS8 | PARENB | PARODD | CSTOPB, 0},
        {5, Parity::kMark, StopBits::kOneAndHalf, false, false,
         CS5 | PARENB | PARODD | CMSPAR | CSTOPB, 0},
        {6, Parity::kSpace, StopBits::kTwo, false, false, CS6 | PARENB | CMSPAR | CSTOPB, 0},
        {8, Parity::kNone, StopBits::kOne, true, true, CS8 | CRTSCTS, IXON},
    };
    for (const auto& c : cases) {
        termios line{};
        // CSIZE has every size bit set, the same as CS8, so the 7-bit case comes out right only if
        // the old size is cleared before CS7 goes in.
        line.c_cflag = CLOCAL | CREAD | kCflagsOfFormat;  // stale bits must go
        // INPCK and IXOFF start set and no case expects them, so the write must clear both, even
        // with parity on.
        line.c_iflag = kIflagsOfFormat;
        LineFormat format;
        format.baudRate = 9600;
        format.dataBits = c.size;
        format.parity = c.parity;
        format.stopBits = c.stopBits;
        format.rtsCts = c.rtsCts;
        format.xonXoffOutput = c.xonOut;
        ASSERT_TRUE(serial_line::IsValidFormat(format));
        serial_line::WriteFormatFlags(format, &line);
        EXPECT_EQ(line.c_cflag & kCflagsOfFormat, c.cflags) << c.size;
        // The write must keep the bits that are not part of the format.
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(line.c_iflag & kIflagsOfFormat, c.iflags);

        // Starts from a fresh format, so the values compared come from the flags and not from the
        // one written.
        LineFormat back;
        serial_line::ReadFormatFlags(line, &back);
        EXPECT_EQ(back.dataBits, c.size);
        EXPECT_EQ(back.parity, c.parity);
        EXPECT_EQ(back.stopBits, c.stopBits);
        EXPECT_EQ(back.rtsCts, c.rtsCts);
        EXPECT_EQ(back.xonXoffOutput, c.xonOut);
        // No case asks for input flow control, and IXOFF was cleared above.
        EXPECT_FALSE(back.xonXoffInput);
    }
}

TEST(FormatFlagsTest, FormatsNoLineHasAreInvalid) {
    // One and a half stop bits go only with 5 data bits, and two only with more than 5. A zero
    // rate and sizes outside 5 to 8 are refused.
    const struct {
        std::uint32_t rate;
        int size;
        StopBits stopBits;
        bool valid;
    } cases[] = {
        {9600, 8, StopBits::kOne, true},        {0, 8, StopBits::kOne, false},
        {9600, 4, StopBits::kOne, false},       {9600, 9, StopBits::kOne, false},
        {9600, 5, StopBits::kOneAndHalf, true}, {9600, 6, StopBits::kOneAndHalf, false},
        {9600, 5, StopBits::kTwo, false},       {9600, 6, StopBits::kTwo, true},
    };
    for (const auto& c : cases) {
        LineFormat format;
        format.baudRate = c.rate;
        format.dataBits = c.size;
        format.stopBits = c.stopBits;
        EXPECT_EQ(serial_line::IsValidFormat(format), c.valid) << c.rate << " " << c.size;
    }
}

}  // namespace

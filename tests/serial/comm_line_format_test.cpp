// The DCB line format in termios flags, without a device (ptys keep to 8 bits, no parity).
#include <gtest/gtest.h>

#include "platform/win32/comm_line_format.h"

namespace {

// Writes DCB line formats into a termios with WriteLineFormat and reads them back with
// ReadLineFormat, checking the flag bits in between. The two masks hold the bits that belong to a
// format. Comparisons are cut down to them, while CLOCAL and CREAD stand for bits outside the
// format that a write must keep.
constexpr tcflag_t kCflagsOfFormat = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
// INPCK is in the mask though no row expects it, so even the parity rows require it cleared.
constexpr tcflag_t kIflagsOfFormat = INPCK | IXON | IXOFF;

// ONE5STOPBITS and TWOSTOPBITS share CSTOPB, so the read must use the size to tell them apart: CS5
// with CSTOPB gives ONE5STOPBITS, CS8 with CSTOPB gives TWOSTOPBITS.
TEST(CommLineFormatTest, EachFormatHasItsFlagsAndReadsBack) {
    const struct {
        BYTE size;
        BYTE parity;
        BYTE stopBits;
        DWORD ctsFlow;
        DWORD xonOut;
        tcflag_t cflags;
        tcflag_t iflags;
    } cases[] = {
        {8, NOPARITY, ONESTOPBIT, 0, 0, CS8, 0},
        {7, EVENPARITY, ONESTOPBIT, 0, 0, CS7 | PARENB, 0},
        {8, ODDPARITY, TWOSTOPBITS, 0, 0, CS8 | PARENB | PARODD | CSTOPB, 0},
        {5, MARKPARITY, ONE5STOPBITS, 0, 0, CS5 | PARENB | PARODD | CMSPAR | CSTOPB, 0},
        {6, SPACEPARITY, TWOSTOPBITS, 0, 0, CS6 | PARENB | CMSPAR | CSTOPB, 0},
        {8, NOPARITY, ONESTOPBIT, 1, 1, CS8 | CRTSCTS, IXON},
    };
    for (const auto& c : cases) {
        termios line{};
        line.c_cflag = CLOCAL | CREAD | kCflagsOfFormat;  // stale bits must go
        line.c_iflag = kIflagsOfFormat;
        DCB dcb;
        dcb.BaudRate = CBR_9600;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stopBits;
        dcb.fOutxCtsFlow = c.ctsFlow;
        dcb.fOutX = c.xonOut;
        ASSERT_TRUE(win32::ValidLineFormat(dcb));
        win32::WriteLineFormat(dcb, &line);
        EXPECT_EQ(line.c_cflag & kCflagsOfFormat, c.cflags) << int{c.size} << int{c.parity};
        EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(line.c_iflag & kIflagsOfFormat, c.iflags);

        DCB back;
        win32::ReadLineFormat(line, &back);
        EXPECT_EQ(back.ByteSize, c.size);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stopBits);
        EXPECT_EQ(back.fOutxCtsFlow, c.ctsFlow);
        EXPECT_EQ(back.fOutX, c.xonOut);
        EXPECT_EQ(back.fInX, 0u);
    }
}

}  // namespace

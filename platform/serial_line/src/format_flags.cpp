// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/format_flags.h"

namespace serial_line {
namespace {

// Maps a LineFormat to termios control and input flags and back, with one parity table serving
// both directions. The two masks name the flags that a format owns: writing clears them before
// setting the new ones, and comparing looks at nothing else. A flag added to the format therefore
// has to join its mask too. The baud rate is not handled here.
constexpr tcflag_t kFormatCflags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
constexpr tcflag_t kFormatIflags = INPCK | IXON | IXOFF;
constexpr tcflag_t kSizeFlags[] = {CS5, CS6, CS7, CS8};  // 5 to 8 data bits

struct ParityFlags {
    Parity parity;
    tcflag_t flags;
};

// CMSPAR fixes the parity bit instead of computing it: with PARODD it is always 1 (mark), without
// it always 0 (space).
constexpr ParityFlags kParityFlags[] = {
    {Parity::kNone, 0},
    {Parity::kOdd, PARENB | PARODD},
    {Parity::kEven, PARENB},
    {Parity::kMark, PARENB | CMSPAR | PARODD},
    {Parity::kSpace, PARENB | CMSPAR},
};

tcflag_t FlagsOf(Parity parity) {
    for (const ParityFlags& entry : kParityFlags) {
        if (entry.parity == parity)
            return entry.flags;
    }
    return 0;
}

Parity ParityOf(tcflag_t cflag) {
    // The three bits are compared as a whole, so PARENB alone is even, and PARENB with PARODD is
    // odd.
    const tcflag_t flags = cflag & (PARENB | PARODD | CMSPAR);
    for (const ParityFlags& entry : kParityFlags) {
        if (entry.flags == flags)
            return entry.parity;
    }
    return Parity::kNone;  // PARODD or CMSPAR without PARENB: no parity bit on the line
}

}  // namespace

void WriteFormatFlags(const LineFormat& format, termios* line) {
    line->c_cflag &= ~kFormatCflags;
    // 5 data bits take index 0 and 8 take index 3; any other count would read outside the table,
    // so the format must be valid.
    line->c_cflag |= kSizeFlags[format.dataBits - 5] | FlagsOf(format.parity);
    if (format.stopBits != StopBits::kOne)
        line->c_cflag |= CSTOPB;  // CS5 makes CSTOPB 1.5 bits
    if (format.rtsCts)
        line->c_cflag |= CRTSCTS;
    line->c_iflag &= ~kFormatIflags;
    if (format.checkParity)
        line->c_iflag |= INPCK;
    if (format.xonXoffOutput)
        line->c_iflag |= IXON;
    if (format.xonXoffInput)
        line->c_iflag |= IXOFF;
}

void ReadFormatFlags(const termios& line, LineFormat* format) {
    const tcflag_t size = line.c_cflag & CSIZE;
    format->dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    format->parity = ParityOf(line.c_cflag);
    const bool extraStop = (line.c_cflag & CSTOPB) != 0;
    // Uses the dataBits set above: CSTOPB means one and a half stop bits with 5 data bits, and two
    // with 6 to 8.
    format->stopBits = !extraStop              ? StopBits::kOne
                       : format->dataBits == 5 ? StopBits::kOneAndHalf
                                               : StopBits::kTwo;
    format->checkParity = (line.c_iflag & INPCK) != 0;
    format->rtsCts = (line.c_cflag & CRTSCTS) != 0;
    format->xonXoffOutput = (line.c_iflag & IXON) != 0;
    format->xonXoffInput = (line.c_iflag & IXOFF) != 0;
}

bool SameFormatFlags(const termios& a, const termios& b) {
    return (a.c_cflag & kFormatCflags) == (b.c_cflag & kFormatCflags) &&
           (a.c_iflag & kFormatIflags) == (b.c_iflag & kFormatIflags);
}

}  // namespace serial_line

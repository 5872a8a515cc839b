/*
 * Translates between DCB fields and termios flags, with two masks naming the bits that belong to
 * the format. Writing clears those bits before setting new ones, and comparing looks at nothing
 * else. A record has to pass validation before it is written, since its fields serve as table
 * indexes.
 */
#include "platform/win32/comm_line_format.h"

namespace win32 {
namespace {

// A flag that WriteLineFormat sets must be in these masks, or its old value would survive the
// clearing and SameLineFormat would miss a difference.
constexpr tcflag_t kFormatCflags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
constexpr tcflag_t kFormatIflags = INPCK | IXON | IXOFF;
constexpr tcflag_t kSizeFlags[] = {CS5, CS6, CS7, CS8};  // 5 to 8 data bits
// Indexed by the DCB parity code, so the order matters. With CMSPAR the parity bit is constant:
// PARODD makes it 1, its absence 0.
constexpr tcflag_t kParityFlags[] = {
    0,                         // NOPARITY
    PARENB | PARODD,           // ODDPARITY
    PARENB,                    // EVENPARITY
    PARENB | CMSPAR | PARODD,  // MARKPARITY
    PARENB | CMSPAR,           // SPACEPARITY
};

BYTE ParityCode(tcflag_t cflag) {
    const tcflag_t parity = cflag & (PARENB | PARODD | CMSPAR);
    for (BYTE code = NOPARITY; code <= SPACEPARITY; ++code) {
        if (kParityFlags[code] == parity)
            return code;
    }
    return NOPARITY;  // PARODD or CMSPAR without PARENB: no parity bit on the line
}

}  // namespace

bool ValidLineFormat(const DCB& dcb) {
    if (dcb.BaudRate == 0 || dcb.fBinary == 0)
        return false;
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY)
        return false;
    // One flag, CSTOPB, stands for both 1.5 and 2 stop bits, and the data size decides which, so
    // other pairings cannot be expressed.
    if (dcb.StopBits == ONE5STOPBITS)
        return dcb.ByteSize == 5;
    if (dcb.StopBits == TWOSTOPBITS)
        return dcb.ByteSize != 5;
    return dcb.StopBits == ONESTOPBIT;
}

void WriteLineFormat(const DCB& dcb, termios* line) {
    line->c_cflag &= ~kFormatCflags;
    // 7 data bits with even parity give CS7 | PARENB; a ByteSize below 5 would index before the
    // table.
    line->c_cflag |= kSizeFlags[dcb.ByteSize - 5] | kParityFlags[dcb.Parity];
    if (dcb.StopBits != ONESTOPBIT)
        line->c_cflag |= CSTOPB;  // CS5 makes CSTOPB 1.5 bits
    if (dcb.fOutxCtsFlow)
        line->c_cflag |= CRTSCTS;
    line->c_iflag &= ~kFormatIflags;
    // Checking received parity is separate from having a parity bit, which Parity alone decides.
    if (dcb.fParity)
        line->c_iflag |= INPCK;
    if (dcb.fOutX)
        line->c_iflag |= IXON;
    if (dcb.fInX)
        line->c_iflag |= IXOFF;
}

void ReadLineFormat(const termios& line, DCB* dcb) {
    const tcflag_t size = line.c_cflag & CSIZE;
    // CSIZE is a field of several bits, so its values are compared whole.
    dcb->ByteSize = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    dcb->Parity = ParityCode(line.c_cflag);
    const bool extraStop = (line.c_cflag & CSTOPB) != 0;
    dcb->StopBits = !extraStop ? ONESTOPBIT : dcb->ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    dcb->fBinary = 1;
    dcb->fParity = (line.c_iflag & INPCK) != 0;
    dcb->fOutxCtsFlow = (line.c_cflag & CRTSCTS) != 0;
    dcb->fOutX = (line.c_iflag & IXON) != 0;
    dcb->fInX = (line.c_iflag & IXOFF) != 0;
}

bool SameLineFormat(const termios& a, const termios& b) {
    return (a.c_cflag & kFormatCflags) == (b.c_cflag & kFormatCflags) &&
           (a.c_iflag & kFormatIflags) == (b.c_iflag & kFormatIflags);
}

}  // namespace win32

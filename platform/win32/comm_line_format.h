// The DCB line format (data bits, parity, stop bits, flow control) in termios flags and back.
#ifndef KORVANE_PLATFORM_WIN32_COMM_LINE_FORMAT_H
#define KORVANE_PLATFORM_WIN32_COMM_LINE_FORMAT_H

#include <termios.h>

#include "platform/win32/api/commapi.h"

namespace win32 {

// A format a serial line can have: 5 to 8 data bits, a known parity code, 1.5 stop bits only
// with 5 data bits and 2 only with more, a rate above 0 and binary mode.
bool ValidLineFormat(const DCB& dcb);

// Puts the format of a valid record into the flags; the rate and all else stay as they were.
void WriteLineFormat(const DCB& dcb, termios* line);
// Fills the format members of the record from the flags; the rate is not touched.
void ReadLineFormat(const termios& line, DCB* dcb);
// Whether two settings agree in every flag that the format sets.
bool SameLineFormat(const termios& a, const termios& b);

}  // namespace win32

#endif

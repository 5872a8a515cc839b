// SPDX-License-Identifier: MIT
// The DCB line format (rate, data bits, parity, stop bits, flow control) as the serial line's
// format and back.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_LINE_FORMAT_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_LINE_FORMAT_H

#include "platform/win32/api/commapi.h"
#include "platform/serial_line/line_format.h"

namespace win32 {

// False for a record the line cannot be asked for: not binary, or a parity or stop-bit code
// that names nothing. The line judges the rest.
bool ToLineFormat(const DCB& dcb, serial_line::LineFormat* format);
// The record that describes a format.
DCB FromLineFormat(const serial_line::LineFormat& format);

}  // namespace win32

#endif

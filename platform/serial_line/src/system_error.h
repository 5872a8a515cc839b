// SPDX-License-Identifier: MIT
// The system's own words for the error number behind a status: errno on Linux, GetLastError()
// on Windows.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_SYSTEM_ERROR_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_SYSTEM_ERROR_H

#include <string>

namespace serial_line {

std::string SystemErrorText(int code);

}  // namespace serial_line

#endif

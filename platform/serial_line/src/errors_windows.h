// SPDX-License-Identifier: MIT
// What the Win32 error codes of a COM port mean for the line.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_ERRORS_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_ERRORS_WINDOWS_H

#include <windows.h>

#include "platform/serial_line/status.h"

namespace serial_line {

// The code a failed call stands for, with the Win32 error behind it. A port held by another
// program is refused with ERROR_ACCESS_DENIED (share mode 0) and reads as kBusy.
Status StatusFromWinError(DWORD code);

// The errors an open port gives once its device has gone: an unplugged USB adapter (the driver
// fails every request, or cancels those under way), a pseudo-terminal whose other side closed
// under Wine.
bool MeansDeviceGone(DWORD code);

// The code of a failed read, write or query of an open port: kHungUp once the device has gone.
Status StatusFromIoError(DWORD code);

}  // namespace serial_line

#endif

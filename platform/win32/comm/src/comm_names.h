// SPDX-License-Identifier: MIT
// Which Linux device a COM port name stands for.
#ifndef KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_NAMES_H
#define KORVANE_PLATFORM_WIN32_COMM_SRC_COMM_NAMES_H

#include <string>

namespace win32 {

// The device of port n, looked up afresh at every call: $KORVANE_COMn when set and not empty,
// else the machine's n-th serial port, USB adapters first (serial_ports/com_numbers.h has the
// rule). Empty when nothing is behind the number.
std::string ComPortDevicePath(int portNumber);

}  // namespace win32

#endif

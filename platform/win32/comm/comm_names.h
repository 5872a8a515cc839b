// Which Linux device a COM port name stands for.
#ifndef KORVANE_PLATFORM_WIN32_COMM_NAMES_H
#define KORVANE_PLATFORM_WIN32_COMM_NAMES_H

#include <string>

namespace win32 {

constexpr int kMaxComPort = 255;

// The port number of "COMn" or "\\.\COMn" (any letter case), n from 1 to 255 without leading
// zeros; 0 for any other name.
int ParseComPortName(const char* name);

// The device of port n: $KORVANE_COMn when set and not empty, else /dev/ttyS<n-1>.
std::string ComPortDevicePath(int portNumber);

}  // namespace win32

#endif

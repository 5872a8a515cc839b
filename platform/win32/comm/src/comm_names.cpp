// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/comm_names.h"

#include <cstring>

#include "platform/win32/api/commapi.h"
#include "platform/win32/trace/trace.h"

#include "platform/com_names/com_names.h"
#include "platform/serial_ports/com_numbers.h"

namespace win32 {

// Answers which device a COM port name stands for, as a path for callers here and as a
// Windows-style string list for QueryDosDeviceA. Both take the path from the same lookup by port
// number.
std::string ComPortDevicePath(int portNumber) {
    return serial_ports::ComPortDevice(portNumber);
}

}  // namespace win32

DWORD QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax) {
    if (lpDeviceName == nullptr) {
        win32::TraceFixme("QueryDosDeviceA", "listing every device name is not supported, failing");
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int portNumber = com_names::ParseComName(lpDeviceName);
    if (portNumber == 0)
        win32::TraceFixme("QueryDosDeviceA", std::string("\"") + lpDeviceName +
                                                 "\" is not a COM port, which alone is known here");
    // Port 0 gives an empty path, so a name that is no COM port and a port without a device both
    // end in ERROR_FILE_NOT_FOUND.
    const std::string device = portNumber ? win32::ComPortDevicePath(portNumber) : "";
    if (device.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // Two more for the path's null and the null that ends the list: "/dev/ttyS0" has 10 characters
    // and needs 12.
    const DWORD needed = static_cast<DWORD>(device.size() + 2);
    if (lpTargetPath == nullptr || ucchMax < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpTargetPath, device.c_str(), device.size() + 1);
    lpTargetPath[device.size() + 1] = '\0';
    return needed;
}

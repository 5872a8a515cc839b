/*
 * Turns a COM port name into its number, and a number into the Linux device behind it. Callers
 * parse first and ask for a path only with a nonzero result, because 0 marks a rejected name and
 * would otherwise give /dev/ttyS-1.
 */
#include "platform/win32/comm/comm_names.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace win32 {
namespace {

// Windows names devices in their own namespace too: \\.\COM10.
constexpr char kDevicePrefix[] = "\\\\.\\";

const char* SkipDevicePrefix(const char* name) {
    const size_t length = std::strlen(kDevicePrefix);
    return std::strncmp(name, kDevicePrefix, length) == 0 ? name + length : name;
}

}  // namespace

int ParseComPortName(const char* name) {
    if (name == nullptr)
        return 0;
    const char* rest = SkipDevicePrefix(name);
    if (strncasecmp(rest, "COM", 3) != 0)
        return 0;
    const char* digits = rest + 3;
    if (*digits < '1' || *digits > '9')
        return 0;
    int number = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        number = number * 10 + (*p - '0');
        // Checked after every digit, so the number never passes 2559 and cannot overflow, however
        // long the name is: COM256 stops at 25 * 10 + 6.
        if (number > kMaxComPort)
            return 0;
    }
    return number;
}

std::string ComPortDevicePath(int portNumber) {
    const std::string variable = "KORVANE_COM" + std::to_string(portNumber);
    const char* configured = std::getenv(variable.c_str());
    if (configured != nullptr && *configured != '\0')
        return configured;
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

}  // namespace win32

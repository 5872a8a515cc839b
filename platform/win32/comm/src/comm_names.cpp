// SPDX-License-Identifier: MIT
#include "platform/win32/comm/src/comm_names.h"

#include <cstring>

#include "platform/serial_ports/com_numbers.h"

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
    return name == nullptr ? 0 : serial_ports::ParseComName(SkipDevicePrefix(name));
}

static_assert(kMaxComPort == serial_ports::kMaxComNumber, "one range of COM numbers");

std::string ComPortDevicePath(int portNumber) {
    return serial_ports::ComPortDevice(portNumber);
}

}  // namespace win32

// SPDX-License-Identifier: MIT
// Whether a device a name leads to is there now, without opening it.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_DEVICE_PRESENCE_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_DEVICE_PRESENCE_H

#include <string>

namespace serial_ports {

// Linux: a path that exists. Windows: a device name ("COM7") the system knows, or a path.
bool DevicePresent(const std::string& path);

}  // namespace serial_ports

#endif

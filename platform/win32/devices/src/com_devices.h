// SPDX-License-Identifier: MIT
// The serial ports as devices of the setup API: what the list holds for each, read from the
// port discovery when a list is made. Internal.
#ifndef KORVANE_PLATFORM_WIN32_DEVICES_SRC_COM_DEVICES_H
#define KORVANE_PLATFORM_WIN32_DEVICES_SRC_COM_DEVICES_H

#include <string>
#include <vector>

namespace win32 {

struct ComDevice {
    std::string portName;                  // "COM3"; empty for a port without a COM number
    std::string friendlyName;              // what the machine knows of the device, for a person
    std::string enumerator;                // "USB" for an adapter, else "SERIAL"
    std::vector<std::string> hardwareIds;  // "USB\VID_0403&PID_6001", empty for other ports
};

// Every COM number that names a device, in number order, then the ports without one.
std::vector<ComDevice> ListComDevices();

}  // namespace win32

#endif

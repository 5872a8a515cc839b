// SPDX-License-Identifier: MIT
#include "platform/win32/devices/src/com_devices.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/serial_ports/com_numbers.h"

namespace win32 {
namespace {

std::string UpperHex(std::string id) {
    // The lambda takes unsigned char because toupper is undefined for negative char values.
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return id;
}

// A null port, or one without USB data, leaves the enumerator as SERIAL and the hardware ids
// empty.
ComDevice DeviceOf(const std::string& portName, const std::string& friendlyName,
                   const serial_ports::PortInfo* port) {
    ComDevice device{portName, friendlyName, "SERIAL", {}};
    if (port && port->usb) {
        device.enumerator = "USB";
        const std::string ids =
            "USB\\VID_" + UpperHex(port->vendorId) + "&PID_" + UpperHex(port->productId);
        // The most specific id comes first: a serial of A1 gives USB\VID_0403&PID_6001\A1,
        // followed by the same id without the serial.
        device.hardwareIds = {ids + (port->serial.empty() ? "" : "\\" + port->serial), ids};
    }
    return device;
}

}  // namespace

std::vector<ComDevice> ListComDevices() {
    // This one snapshot is passed to every lookup below, so all numbers and choices are made from
    // the same set of ports.
    const std::vector<serial_ports::PortInfo> ports = serial_ports::ListSerialPorts();
    std::map<int, ComDevice> numbered;
    std::vector<ComDevice> unnumbered;
    for (const serial_ports::PortInfo& port : ports) {
        const int number = serial_ports::ComNumberOf(port, ports);
        // Zero stands for no number here. Such ports are kept out of the map, where they would all
        // share one key.
        if (number == 0) {
            const std::string what = port.console ? " carries the kernel's console" : "";
            unnumbered.push_back(
                DeviceOf("", port.device + what + " and has no COM number", &port));
            continue;
        }
        const serial_ports::ComPortChoice choice = serial_ports::ChooseComPort(number, ports);
        numbered[number] =
            DeviceOf("COM" + std::to_string(number), serial_ports::DescribeComPort(choice), &port);
    }
    // A device a variable names that is not one of the machine's ports (a pseudo-terminal,
    // a name with nothing behind it): its number names it all the same.
    for (const serial_ports::ComPortChoice& choice : serial_ports::ComPortsSetByVariables(ports)) {
        // A number already filled from a discovered port keeps that entry; only numbers still free
        // are added.
        if (numbered.count(choice.number) == 0) {
            numbered[choice.number] = DeviceOf("COM" + std::to_string(choice.number),
                                               serial_ports::DescribeComPort(choice),
                                               choice.port ? &*choice.port : nullptr);
        }
    }
    std::vector<ComDevice> devices;
    // The map is keyed by int, so COM2 comes before COM10, which sorting by name would reverse.
    for (auto& entry : numbered)
        devices.push_back(std::move(entry.second));
    devices.insert(devices.end(), unnumbered.begin(), unnumbered.end());
    return devices;
}

}  // namespace win32

// SPDX-License-Identifier: MIT
// A COM port as Windows describes it, and the PortInfo it makes. Plain C++ on purpose: the
// strings come from SetupAPI and the registry on Windows, and a Linux test hands in the very
// strings Windows gives for FTDI, CH340, CP210x, CDC-ACM and on-board ports.
//
// Windows' device IDs carry what sysfs has in files:
//   USB\VID_0403&PID_6001\A600ABCD              a USB device: vendor, product, serial number
//   USB\VID_1A86&PID_7523\5&2A3C1F2&0&2         one without a serial number (made up, with '&')
//   USB\VID_2341&PID_0043&MI_00\6&3A7C8D1&0&0000  an interface of a composite device
//   FTDIBUS\VID_0403+PID_6001+A600ABCDA\0000    FTDI's own bus: the serial and the channel letter
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_IDS_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_SRC_PORT_IDS_WINDOWS_H

#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

struct WindowsPortRecord {
    std::string portName;                  // "COM7": PortName of the device key, or SERIALCOMM's
    std::string friendlyName;              // "USB Serial Port (COM7)"; empty outside Plug and Play
    std::string service;                   // the driver's service: FTSER2K, usbser, Serial, ...
    std::vector<std::string> hardwareIds;  // "USB\VID_0403&PID_6001&REV_0600", ...
    std::vector<std::string> instanceIds;  // the port's own, then each parent's up the tree
    std::string deviceObject;              // "\Device\Serial0", for ports only SERIALCOMM lists
};

// The port a record describes: name and device are the port name; a USB adapter gets its ids,
// its serial number and, as its stable name (byId), the instance ID of its USB device; the
// friendly name without its " (COM7)" is the product, what PortLabel shows.
PortInfo PortFromRecord(const WindowsPortRecord& record);

// One port per COM name (Plug and Play records first, so that SERIALCOMM's copy of a port adds
// nothing), names that are no COM port (LPT1) left out, in no particular order.
std::vector<PortInfo> PortsFromRecords(const std::vector<WindowsPortRecord>& records);

// "COM7", "com7" and "\\.\COM7" name one port: the name in capitals, without the namespace.
std::string CanonicalPortName(const std::string& name);

}  // namespace serial_ports

#endif

// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/port_ids_windows.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "platform/com_names/com_names.h"
#include "platform/serial_ports/com_numbers.h"

namespace serial_ports {
namespace {

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsIdDelimiter(char c) {
    return c == '\\' || c == '&' || c == '+';
}

// The four hex digits after "VID_" (or "PID_") where that stands as a part of its own.
std::optional<std::string> IdAfter(const std::string& id, const std::string& key) {
    const std::string upper = UpperCase(id);
    for (size_t at = upper.find(key); at != std::string::npos; at = upper.find(key, at + 1)) {
        if (at > 0 && !IsIdDelimiter(upper[at - 1]))
            continue;
        const std::string digits = upper.substr(at + key.size(), 4);
        const bool hex =
            digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            });
        const size_t end = at + key.size() + 4;
        if (hex && (end == upper.size() || IsIdDelimiter(upper[end])))
            return LowerCase(digits);
    }
    return std::nullopt;
}

// The part of an instance ID after its last backslash, and the one before it.
std::string InstancePart(const std::string& id) {
    const size_t slash = id.rfind('\\');
    return slash == std::string::npos ? "" : id.substr(slash + 1);
}

std::string DevicePart(const std::string& id) {
    const size_t slash = id.rfind('\\');
    return slash == std::string::npos ? id : id.substr(0, slash);
}

// A USB device itself (not one of its interfaces): "USB\VID_xxxx&PID_xxxx\<instance>".
bool IsUsbDevice(const std::string& id) {
    const std::string device = UpperCase(DevicePart(id));
    return device.compare(0, 4, "USB\\") == 0 && device.find("&MI_") == std::string::npos &&
           IdAfter(device, "VID_") && IdAfter(device, "PID_");
}

const std::string* FirstUsbDevice(const std::vector<std::string>& instanceIds) {
    for (const std::string& id : instanceIds) {
        if (IsUsbDevice(id))
            return &id;
    }
    return nullptr;
}

// Windows makes up an instance part with '&' in it for a device without a serial number.
std::string SerialOfUsbDevice(const std::string& id) {
    const std::string part = InstancePart(id);
    return part.find('&') == std::string::npos ? part : "";
}

// FTDIBUS\VID_0403+PID_6001+A600ABCDA\0000: the serial number with the channel letter after it.
std::string SerialOfFtdiBus(const std::string& id) {
    const std::string device = DevicePart(id);
    if (UpperCase(device).compare(0, 8, "FTDIBUS\\") != 0)
        return "";
    const size_t plus = device.rfind('+');
    if (plus == std::string::npos || device.size() - plus < 3)
        return "";
    return device.substr(plus + 1, device.size() - plus - 2);
}

void FillUsbIdentity(const WindowsPortRecord& record, PortInfo* port) {
    std::vector<std::string> ids = record.instanceIds;
    ids.insert(ids.end(), record.hardwareIds.begin(), record.hardwareIds.end());
    for (const std::string& id : ids) {
        const std::optional<std::string> vendor = IdAfter(DevicePart(id), "VID_");
        const std::optional<std::string> product = IdAfter(DevicePart(id), "PID_");
        if (vendor && product) {
            port->usb = true;
            port->vendorId = *vendor;
            port->productId = *product;
            break;
        }
    }
    if (!port->usb)
        return;
    if (const std::string* device = FirstUsbDevice(record.instanceIds)) {
        port->byId = *device;
        port->serial = SerialOfUsbDevice(*device);
    } else if (!record.instanceIds.empty()) {
        port->byId = record.instanceIds.front();
        port->serial = SerialOfFtdiBus(record.instanceIds.front());
    }
}

// "USB Serial Port (COM7)" is "USB Serial Port": the port's name is shown beside it anyway.
std::string WithoutPortName(const std::string& friendlyName, const std::string& portName) {
    const std::string suffix = " (" + UpperCase(portName) + ")";
    const std::string upper = UpperCase(friendlyName);
    if (upper.size() > suffix.size() &&
        upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0)
        return friendlyName.substr(0, friendlyName.size() - suffix.size());
    return friendlyName;
}

// "\Device\Serial0" is served by Serial, "\Device\VCP0" by VCP: the object's name without its
// number, for a port outside Plug and Play that has no service to name.
std::string DriverOfDeviceObject(const std::string& object) {
    const size_t slash = object.rfind('\\');
    std::string name = slash == std::string::npos ? object : object.substr(slash + 1);
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}

}  // namespace

std::string CanonicalPortName(const std::string& name) {
    std::string upper = UpperCase(name);
    for (const char* prefix : {"\\\\.\\", "\\\\?\\"}) {
        const std::string text = prefix;
        if (upper.compare(0, text.size(), text) == 0)
            upper.erase(0, text.size());
    }
    return upper;
}

PortInfo PortFromRecord(const WindowsPortRecord& record) {
    PortInfo port;
    port.name = CanonicalPortName(record.portName);
    port.device = port.name;
    port.driver =
        !record.service.empty() ? record.service : DriverOfDeviceObject(record.deviceObject);
    port.product = WithoutPortName(record.friendlyName, port.name);
    FillUsbIdentity(record, &port);
    return port;
}

std::vector<PortInfo> PortsFromRecords(const std::vector<WindowsPortRecord>& records) {
    std::vector<PortInfo> ports;
    std::set<std::string> seen;
    for (const WindowsPortRecord& record : records) {
        const std::string name = CanonicalPortName(record.portName);
        if (com_names::ParseComName(name) == 0 || !seen.insert(name).second)
            continue;
        ports.push_back(PortFromRecord(record));
    }
    return ports;
}

}  // namespace serial_ports

// SPDX-License-Identifier: MIT
// The machine's ports on Windows. A port's holder cannot be told cheaply on Windows (only a walk
// over every process's handles would), but whether it has one can: Windows refuses an open of a
// port another program holds. Nobody can share a port with its holder either, so a program that
// opens the port learns of the holder from its own open; only the listing asks.
#include <windows.h>

#include "platform/serial_ports/com_numbers.h"
#include "platform/serial_ports/serial_ports.h"
#include "platform/serial_ports/src/device_presence.h"
#include "platform/serial_ports/src/port_ids_windows.h"
#include "platform/serial_ports/src/port_order.h"
#include "platform/serial_ports/src/port_records_windows.h"
#include "platform/windows/file_calls.h"
#include "platform/windows/wide_text.h"

namespace serial_ports {
namespace {

// An open that asks for no access at all reaches the port's exclusiveness without reading or
// writing: refused while another program holds the port.
bool HeldElsewhere(const std::string& portName) {
    const std::wstring path = windows_text::Widen("\\\\.\\" + portName);
    HANDLE handle = CreateFileW(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// A holder whose process nobody knows: the listing says "busy".
PortHolder UnknownHolder() {
    PortHolder holder;
    holder.hasOpen = true;
    return holder;
}

}  // namespace

std::vector<PortInfo> ListSerialPorts(const SystemRoot&, Holders holders) {
    std::vector<PortInfo> ports = PortsFromRecords(ReadWindowsPortRecords());
    SortForNumbering(&ports);
    if (holders == Holders::kFind) {
        for (PortInfo& port : ports) {
            if (HeldElsewhere(port.name))
                port.holders.push_back(UnknownHolder());
        }
    }
    return ports;
}

std::vector<PortHolder> HoldersOf(const std::string&, const SystemRoot&, HolderSearch) {
    return {};
}

std::vector<std::vector<PortHolder>> HoldersOfEach(const std::vector<std::string>& paths,
                                                   const SystemRoot&, HolderSearch) {
    return std::vector<std::vector<PortHolder>>(paths.size());
}

// Windows has no kernel console on a COM port to keep apart.
bool IsKernelConsole(const std::string&, const SystemRoot&) {
    return false;
}

std::string WhatAliasStandsFor(const std::string&, const SystemRoot&) {
    return "";
}

bool IsPseudoTerminal(const std::string&) {
    return false;
}

// A device name is the open's to judge; a path that leads to a file or a folder is no port.
std::string WhyNotATerminal(const std::string& path, const SystemRoot&) {
    if (path.find_first_of("\\/:") == std::string::npos || path.compare(0, 4, "\\\\.\\") == 0)
        return "";
    const DWORD attributes = GetFileAttributesW(windows_text::WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "";
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? "a directory" : "a regular file";
}

bool ComNamesArePortNames() {
    return true;
}

std::string CanonicalDevice(const std::string& path) {
    return CanonicalPortName(path);
}

bool SameDevice(const std::string& a, const std::string& b) {
    const std::string name = CanonicalPortName(a);
    return !name.empty() && name == CanonicalPortName(b);
}

bool DevicePresent(const std::string& path) {
    const std::string name = CanonicalPortName(path);
    if (name.find_first_of("\\/:") != std::string::npos)
        return GetFileAttributesW(windows_text::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    wchar_t target[512];
    return QueryDosDeviceW(windows_text::Widen(name).c_str(), target, 512) != 0;
}

}  // namespace serial_ports

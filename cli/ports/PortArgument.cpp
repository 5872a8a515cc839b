// SPDX-License-Identifier: MIT
#include "cli/ports/PortArgument.h"

#include <strings.h>

#include <algorithm>

#include "cli/ports/UsbMatch.h"
#include "platform/serial_ports/com_numbers.h"

namespace cli {
namespace {

using serial_ports::PortInfo;

constexpr char kUsbPrefix[] = "usb:";

ResolvedPort Failure(PortArgumentError error, std::string message) {
    ResolvedPort resolved;
    resolved.error = error;
    resolved.message = std::move(message);
    return resolved;
}

ResolvedPort Found(const PortInfo& port) {
    ResolvedPort resolved;
    resolved.device = port.device;
    resolved.port = port;
    return resolved;
}

std::string JoinCandidates(const std::vector<const PortInfo*>& ports) {
    std::string text;
    for (const PortInfo* port : ports)
        text += (text.empty() ? "" : ", ") + DescribeCandidate(*port);
    return text;
}

ResolvedPort ResolveUsb(const std::string& portArg, const std::vector<PortInfo>& ports) {
    const std::optional<UsbMatch> match = ParseUsbMatch(portArg.substr(sizeof kUsbPrefix - 1));
    if (!match) {
        return Failure(PortArgumentError::kMalformed,
                       portArg +
                           " is no USB match: write usb:VID:PID, usb:VID:PID:SERIAL or "
                           "usb:SERIAL, with VID and PID in hex");
    }
    std::vector<const PortInfo*> matching, adapters;
    for (const PortInfo& port : ports) {
        if (port.usb)
            adapters.push_back(&port);
        if (Matches(*match, port))
            matching.push_back(&port);
    }
    if (matching.size() == 1)
        return Found(*matching.front());
    if (matching.empty()) {
        return Failure(
            PortArgumentError::kNoMatch,
            portArg + " matches no adapter; " +
                (adapters.empty() ? "no USB serial adapter is plugged in"
                                  : "the USB adapters here: " + JoinCandidates(adapters)));
    }
    return Failure(PortArgumentError::kAmbiguous,
                   portArg + " matches " + std::to_string(matching.size()) +
                       " adapters: " + JoinCandidates(matching) +
                       "; name one by its serial number (usb:VID:PID:SERIAL or usb:SERIAL) or "
                       "by its device");
}

std::string ComNumbersHere(const std::vector<PortInfo>& ports) {
    std::string text;
    for (const PortInfo& port : ports) {
        const int number = serial_ports::ComNumberOf(port, ports);
        if (number != 0)
            text +=
                (text.empty() ? "" : ", ") + ("COM" + std::to_string(number)) + " " + port.device;
    }
    return text;
}

ResolvedPort ResolveCom(const std::string& portArg, int number,
                        const std::vector<PortInfo>& ports) {
    const serial_ports::ComPortChoice choice = serial_ports::ChooseComPort(number, ports);
    if (choice.device.empty()) {
        const std::string here = ComNumbersHere(ports);
        return Failure(PortArgumentError::kNoMatch,
                       portArg + " names no serial port; " +
                           (here.empty() ? "no serial port was found" : "the ports here: " + here) +
                           "; KORVANE_COM" + std::to_string(number) + " can name a device for it");
    }
    ResolvedPort resolved;
    resolved.device = choice.device;
    resolved.port = choice.port;
    return resolved;
}

// A path, or a listed port's kernel name; a path is matched to the listing by what it leads to.
ResolvedPort ResolvePath(const std::string& portArg, const std::vector<PortInfo>& ports) {
    const bool bareName = portArg.find('/') == std::string::npos;
    for (const PortInfo& port : ports) {
        if ((bareName && portArg == port.name) || portArg == port.device || portArg == port.byId ||
            serial_ports::SameDevice(portArg, port.device)) {
            ResolvedPort resolved = Found(port);
            if (!bareName)
                resolved.device = portArg;  // what the user wrote opens, by-id links included
            return resolved;
        }
    }
    ResolvedPort resolved;
    resolved.device = portArg;
    return resolved;
}

ResolvedPort Resolve(const std::string& portArg, const std::vector<PortInfo>& ports) {
    if (portArg.empty())
        return Failure(PortArgumentError::kMalformed, "an empty PORT names no port");
    if (strncasecmp(portArg.c_str(), kUsbPrefix, sizeof kUsbPrefix - 1) == 0)
        return ResolveUsb(portArg, ports);
    if (const int number = serial_ports::ParseComName(portArg.c_str()))
        return ResolveCom(portArg, number, ports);
    return ResolvePath(portArg, ports);
}

}  // namespace

ResolvedPort ResolvePortArgument(const std::string& portArg, const std::vector<PortInfo>& ports,
                                 const serial_ports::SystemRoot& root) {
    ResolvedPort resolved = Resolve(portArg, ports);
    if (resolved.ok())
        resolved.holders =
            serial_ports::HoldersOf(resolved.port ? resolved.port->device : resolved.device, root);
    return resolved;
}

ResolvedPort ResolvePortArgument(const std::string& portArg) {
    const serial_ports::SystemRoot root;
    return ResolvePortArgument(
        portArg, serial_ports::ListSerialPorts(root, serial_ports::Holders::kSkip), root);
}

std::vector<ResolvedPort> ResolvePortArguments(const std::vector<std::string>& portArgs) {
    const serial_ports::SystemRoot root;
    const std::vector<PortInfo> ports =
        serial_ports::ListSerialPorts(root, serial_ports::Holders::kSkip);
    std::vector<ResolvedPort> resolved;
    std::vector<std::string> devices;
    for (const std::string& portArg : portArgs) {
        resolved.push_back(Resolve(portArg, ports));
        const ResolvedPort& last = resolved.back();
        devices.push_back(last.port ? last.port->device : last.device);
    }
    const std::vector<std::vector<serial_ports::PortHolder>> holders =
        serial_ports::HoldersOfEach(devices, root);
    for (size_t i = 0; i < resolved.size(); ++i) {
        if (resolved[i].ok())
            resolved[i].holders = holders[i];
    }
    return resolved;
}

std::string HolderWarning(const ResolvedPort& port) {
    if (port.holders.empty())
        return "";
    return port.device + " is in use: " + serial_ports::DescribeHolders(port.holders) +
           "; a program that reads the port can take the chip's answers";
}

}  // namespace cli

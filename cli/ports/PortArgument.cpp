// SPDX-License-Identifier: MIT
#include "cli/ports/PortArgument.h"

#include <strings.h>

#include <algorithm>

#include "cli/ports/UsbMatch.h"
#include "platform/com_names/com_names.h"
#include "platform/serial_ports/com_numbers.h"

namespace cli {
namespace {

using serial_ports::PortInfo;

// Turns PORT arguments into devices and finds out which programs hold them. Resolve looks at the
// form of an argument and passes it to ResolveUsb, ResolveCom or ResolvePath, which answer with a
// device or with an error whose message tells what is there instead. ResolvePortArguments resolves
// its arguments against one listing and then looks up the holders in one search; the other
// overloads wrap it. The warnings at the end come back as text and are left to the caller to show.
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
    // sizeof counts the closing zero, so the prefix is 4 long and "usb:1A2B:3C4D" passes on
    // "1A2B:3C4D".
    const std::optional<UsbMatch> match = ParseUsbMatch(portArg.substr(sizeof kUsbPrefix - 1));
    if (!match) {
        return Failure(PortArgumentError::kMalformed,
                       portArg +
                           " is no USB match: write usb:VID:PID, usb:VID:PID:SERIAL or "
                           "usb:SERIAL, with VID and PID in hex");
    }
    // Both lists point into `ports` and are good only while it is unchanged. `adapters` serves the
    // message for no match alone.
    std::vector<const PortInfo*> matching, adapters;
    for (const PortInfo& port : ports) {
        if (port.usb)
            adapters.push_back(&port);
        if (Matches(*match, port))
            matching.push_back(&port);
    }
    // Only a single match is taken; choosing among several would let the order of the listing
    // decide which board is used.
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

// "COM1 /dev/ttyUSB0, COM2 /dev/pts/3": the listed ports' numbers, and those a KORVANE_COMn
// gives a device the listing does not hold (a pty, an adapter not plugged in).
std::string ComNumbersHere(const std::vector<PortInfo>& ports) {
    std::vector<std::pair<int, std::string>> numbered;
    for (const PortInfo& port : ports) {
        // 0 means that the port has no number, and it is then left out of the list.
        const int number = serial_ports::ComNumberOf(port, ports);
        if (number != 0)
            numbered.emplace_back(number, port.device);
    }
    // Choices that carry a listed port are left to the loop above, so that a device is not named
    // twice.
    for (const serial_ports::ComPortChoice& choice : serial_ports::ComPortsSetByVariables(ports)) {
        if (!choice.port)
            numbered.emplace_back(choice.number, choice.device);
    }
    // Sorts by the number and then by the device, so COM2 comes before COM10, which sorting as
    // text would turn round.
    std::sort(numbered.begin(), numbered.end());
    std::string text;
    for (const auto& [number, device] : numbered)
        text += (text.empty() ? "COM" : ", COM") + std::to_string(number) + " " + device;
    return text;
}

// What the numbers name here, for a COMn that names nothing.
std::string NumberedPorts(const std::vector<PortInfo>& ports,
                          const std::vector<std::string>& consoles) {
    const std::string here = ComNumbersHere(ports);
    std::string text = !here.empty()   ? "the ports here: " + here
                       : ports.empty() ? "no serial port was found"
                                       : "no port here has a COM number";
    for (const std::string& console : consoles)
        text += "; " + console + " carries the kernel's console and gets no number of its own";
    return text;
}

ResolvedPort ResolveCom(const std::string& portArg, int number,
                        const std::vector<PortInfo>& ports) {
    const serial_ports::ComPortChoice choice = serial_ports::ChooseComPort(number, ports);
    // An empty device is the sign that the number names nothing. A device without a listed port is
    // still a success, as when a variable names a pty.
    if (choice.device.empty()) {
        return Failure(PortArgumentError::kNoMatch,
                       portArg + " names no serial port; " +
                           NumberedPorts(ports, choice.unnumberedConsoles) + "; KORVANE_COM" +
                           std::to_string(number) + " can name a device for it");
    }
    ResolvedPort resolved;
    resolved.device = choice.device;
    resolved.port = choice.port;
    return resolved;
}

std::string ComNumberRange() {
    return "they run from COM1 to COM" + std::to_string(com_names::kMaxComNumber) +
           ", without leading zeros";
}

// A path, or a listed port's kernel name; a path is matched to the listing by what it leads to.
ResolvedPort ResolvePath(const std::string& portArg, const std::vector<PortInfo>& ports) {
    // Kernel names are compared only when there is no '/', so "ttyUSB0" finds the listed port from
    // any folder while "./ttyUSB0" is taken as a path.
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
    // Matching no listed port is no error here: the text passes through as the device with `port`
    // left empty, and whether it opens is found out later.
    ResolvedPort resolved;
    resolved.device = portArg;
    return resolved;
}

// The order of the tests matters. ResolvePath accepts any text, so malformed COM names must be
// turned away before it is reached. The usb: prefix is taken in either case of letters, and a
// ParseComName of 0 means that the text is no COM name.
ResolvedPort Resolve(const std::string& portArg, const std::vector<PortInfo>& ports) {
    if (portArg.empty())
        return Failure(PortArgumentError::kMalformed, "an empty PORT names no port");
    if (strncasecmp(portArg.c_str(), kUsbPrefix, sizeof kUsbPrefix - 1) == 0)
        return ResolveUsb(portArg, ports);
    // "COM0", "com007", "COM4097" mean a COM number on either system, not a file in the
    // current folder.
    if (com_names::IsMalformedComName(portArg))
        return Failure(PortArgumentError::kMalformed,
                       portArg + " is no COM number: " + ComNumberRange());
    // Windows' own COM7 is a name, which opens as given when it is not listed.
    if (serial_ports::ComNamesArePortNames())
        return ResolvePath(portArg, ports);
    if (const int number = com_names::ParseComName(portArg))
        return ResolveCom(portArg, number, ports);
    return ResolvePath(portArg, ports);
}

}  // namespace

// Gives one result for each argument, in the order given, repeats and failures included, so a
// caller can pair them by index.
std::vector<ResolvedPort> ResolvePortArguments(const std::vector<std::string>& portArgs,
                                               const std::vector<PortInfo>& ports,
                                               const serial_ports::SystemRoot& root) {
    std::vector<ResolvedPort> resolved;
    // The devices to look up holders for, under the listing's names even where the user wrote
    // another path to the port.
    std::vector<std::string> devices;
    for (const std::string& portArg : portArgs) {
        resolved.push_back(Resolve(portArg, ports));
        // Good only until the next push_back, which may move the elements.
        const ResolvedPort& last = resolved.back();
        // A listed port is a real device; a pseudo-terminal, a file or a name that is no port
        // has no modem manager probing it, and is not worth a pass over every process.
        if (last.ok() && last.port)
            devices.push_back(last.port->device);
    }
    const std::vector<std::vector<serial_ports::PortHolder>> holders =
        serial_ports::HoldersOfEach(devices, root, serial_ports::HolderSearch::kFirst);
    // `holders` has entries only for the arguments that passed the test above, so this loop must
    // use the same test to stay in step. With a pty first and a listed port second, the second
    // takes holders[0].
    size_t next = 0;
    for (ResolvedPort& port : resolved) {
        if (port.ok() && port.port)
            port.holders = holders[next++];
    }
    return resolved;
}

std::vector<ResolvedPort> ResolvePortArguments(const std::vector<std::string>& portArgs) {
    // One root serves both the listing and the search for holders. The listing skips holders
    // because they are looked up afterwards, for the named ports alone.
    const serial_ports::SystemRoot root;
    return ResolvePortArguments(
        portArgs, serial_ports::ListSerialPorts(root, serial_ports::Holders::kSkip), root);
}

ResolvedPort ResolvePortArgument(const std::string& portArg, const std::vector<PortInfo>& ports,
                                 const serial_ports::SystemRoot& root) {
    // front() is there to take because one argument gives one result, even when it fails.
    return ResolvePortArguments({portArg}, ports, root).front();
}

ResolvedPort ResolvePortArgument(const std::string& portArg) {
    return ResolvePortArguments({portArg}).front();
}

std::vector<std::string> IgnoredComVariableWarnings() {
    std::vector<std::string> warnings;
    for (const std::string& name : serial_ports::IgnoredComVariables()) {
        // Cuts the name from its first "COM" on: KORVANE_COM007 gives COM007. A name without "COM"
        // would make substr throw.
        const std::string com = name.substr(name.find("COM"));
        warnings.push_back(name + " is passed over: " + com + " is no COM number (" +
                           ComNumberRange() + ")");
    }
    return warnings;
}

std::vector<std::string> ComVariableWarnings(const std::vector<std::string>& portArgs) {
    const bool anyComNumber = std::any_of(portArgs.begin(), portArgs.end(), [](const auto& arg) {
        return com_names::ParseComName(arg) != 0;
    });
    // The variables matter only when an argument is a COM number and such numbers are not the
    // system's own port names; otherwise a warning would concern nothing the user asked for.
    if (!anyComNumber || serial_ports::ComNamesArePortNames())
        return {};
    return IgnoredComVariableWarnings();
}

// An empty answer can also mean that no holders were looked up, as for a device outside the
// listing, and so does not prove that the port is free.
std::string HolderWarning(const ResolvedPort& port) {
    if (port.holders.empty())
        return "";
    return port.device + " is in use: " + serial_ports::DescribeHolders(port.holders) +
           "; a program that reads the port can take the chip's answers";
}

}  // namespace cli

// SPDX-License-Identifier: MIT
// What a --port argument names. A PORT is one of
//   /dev/ttyUSB0, /dev/serial/by-id/usb-..., or any other path   the device at that path
//   ttyUSB0                                   a listed port by its kernel name
//   COM1 ... COM4096                          the window's numbering, KORVANE_COMn included
//   usb:VID:PID[:SERIAL]                      the one USB adapter with these ids (hex)
//   usb:SERIAL                                the one USB adapter with this serial number
// A USB match or a COM number must name exactly one port; when it names none or several, the
// error lists the candidates, so the user can pick one. A path is taken as it is: whether the
// device is there is for the open to find out, with its own error.
#ifndef KORVANE_CLI_PORTS_PORTARGUMENT_H
#define KORVANE_CLI_PORTS_PORTARGUMENT_H

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace cli {

enum class PortArgumentError {
    kNone,
    kMalformed,  // usb: with ids that are no hex numbers, COM0 or COM007, an empty argument
    kNoMatch,    // a USB match or COM number that names no port
    kAmbiguous,  // a USB match that names several adapters
};

struct ResolvedPort {
    PortArgumentError error = PortArgumentError::kNone;
    std::string message;  // why it names no single port, with the candidates; empty when fine
    std::string device;   // the path to open
    std::optional<serial_ports::PortInfo> port;     // the listed port behind it, when listed
    std::vector<serial_ports::PortHolder> holders;  // the first other program that has it now

    bool ok() const { return error == PortArgumentError::kNone; }
};

// Resolves every argument among `ports` (as serial_ports::ListSerialPorts gives them), and
// finds under `root` the first other program that has each listed port, in one pass over the
// processes for all of them: sixteen boards on a production line should not pay sixteen
// times. Only listed ports are looked up; a pseudo-terminal or a path that is no port is not.
std::vector<ResolvedPort> ResolvePortArguments(const std::vector<std::string>& portArgs,
                                               const std::vector<serial_ports::PortInfo>& ports,
                                               const serial_ports::SystemRoot& root);

// The same, on this machine's ports as they are now.
std::vector<ResolvedPort> ResolvePortArguments(const std::vector<std::string>& portArgs);

// One argument the same ways.
ResolvedPort ResolvePortArgument(const std::string& portArg,
                                 const std::vector<serial_ports::PortInfo>& ports,
                                 const serial_ports::SystemRoot& root = serial_ports::SystemRoot{});
ResolvedPort ResolvePortArgument(const std::string& portArg);

// One line for each variable that looks like KORVANE_COMn and names no COM number
// (KORVANE_COM0, KORVANE_COM01): the numbering passes it over, which a person should hear of.
std::vector<std::string> IgnoredComVariableWarnings();

// The same where some argument is a COM number that such a variable may have been meant for
// (COM1 for KORVANE_COM01); none where COMn is the system's own name (Windows).
std::vector<std::string> ComVariableWarnings(const std::vector<std::string>& portArgs);

// The warning flash prints before it starts on a port another program has: a reader that takes
// no lock (a modem manager probing a new port) steals the chip's greeting. Empty when nobody
// else has the port.
std::string HolderWarning(const ResolvedPort& port);

}  // namespace cli

#endif

// SPDX-License-Identifier: MIT
// COM numbers on Linux: which device COMn (COM1 is 1) names. The window's port box and the
// command-line tool's COMn both come here, so a number names the same port in both.
//
// The rule: KORVANE_COMn, when set and not empty, always names COMn's device. The numbers it
// leaves free take the machine's ports in the order ListSerialPorts gives (USB adapters by
// by-id name, then on-board ports), lowest number first; a port that some KORVANE_COMk already
// names gets no second number, and the kernel's console gets none of its own (sync bytes must
// never go into a console unless a variable asks for it). A number past the last port names
// nothing.
//
//   KORVANE_COM2=/dev/ttyUSB1, adapters A (ttyUSB1) and B (ttyUSB0), in that by-id order:
//   COM1 is B, COM2 is ttyUSB1 (A), COM3 and up name nothing.
#ifndef KORVANE_PLATFORM_SERIAL_PORTS_COM_NUMBERS_H
#define KORVANE_PLATFORM_SERIAL_PORTS_COM_NUMBERS_H

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {

struct ComPortChoice {
    int number = 0;
    std::string device;            // what COMn opens; empty when nothing is behind the number
    std::string variable;          // "KORVANE_COM1" when that named the device, else empty
    std::optional<PortInfo> port;  // the listed port behind the number, when there is one
    // When nothing is behind the number: the console ports left without one, which a person
    // may be looking for.
    std::vector<std::string> unnumberedConsoles;
};

// Whether COMn is the system's own name of a port, as on Windows, where COM7 is the port
// Windows calls COM7, rather than a number of the rule above, as on Linux. Where it is, a
// port's COM number is the one in its name and no variable sets one (ComNumberOf,
// ComPortsSetByVariables).
bool ComNamesArePortNames();

// COMn, 1 to com_names::kMaxComNumber, among `ports` as ListSerialPorts ordered them, under the
// environment's KORVANE_COMk variables. Read again at every call: nothing is remembered.
ComPortChoice ChooseComPort(int number, const std::vector<PortInfo>& ports);

// The COM number a listed port has among `ports`, 0 when it has none.
int ComNumberOf(const PortInfo& port, const std::vector<PortInfo>& ports);

// Every COMn some KORVANE_COMn names, in number order, whether its device is listed or not.
std::vector<ComPortChoice> ComPortsSetByVariables(const std::vector<PortInfo>& ports);

// The variables of the environment that look like KORVANE_COMn but name no COM number
// (KORVANE_COM0, KORVANE_COM01, KORVANE_COM4097), in name order: the numbering passes them
// over, so a person is told. None where COM names are the system's (Windows).
std::vector<std::string> IgnoredComVariables();

// The device COMn opens now ("" for none), from this machine's ports.
std::string ComPortDevice(int number);

// What COMn names, for a person: "/dev/ttyUSB0 — FTDI FT232R USB UART, serial A12345", the
// variable that chose it, and the holders; or that nothing is behind the number, and which
// console port is left without one.
std::string DescribeComPort(const ComPortChoice& choice);

}  // namespace serial_ports

#endif

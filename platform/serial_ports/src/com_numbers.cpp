// SPDX-License-Identifier: MIT
#include "serial_ports/com_numbers.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace serial_ports {
namespace {

std::string VariableFor(int number) {
    return "KORVANE_COM" + std::to_string(number);
}

// The device KORVANE_COMn names, or empty when it is unset or empty.
std::string Override(int number) {
    const char* value = std::getenv(VariableFor(number).c_str());
    return value != nullptr ? value : "";
}

// Matches by name first, so a variable naming a device that has gone still claims its port.
bool Names(const std::string& path, const PortInfo& port) {
    return path == port.device || path == port.byId || SameDevice(path, port.device);
}

std::vector<const PortInfo*> PortsLeftByOverrides(const std::vector<PortInfo>& ports) {
    std::vector<std::string> overrides;
    for (int number = 1; number <= kMaxComNumber; ++number) {
        const std::string device = Override(number);
        if (!device.empty())
            overrides.push_back(device);
    }
    std::vector<const PortInfo*> left;
    for (const PortInfo& port : ports) {
        const bool claimed =
            std::any_of(overrides.begin(), overrides.end(),
                        [&](const std::string& path) { return Names(path, port); });
        if (!claimed)
            left.push_back(&port);
    }
    return left;
}

// How many numbers below `number` no variable sets: COMn's place among the free numbers.
size_t FreeNumbersBelow(int number) {
    size_t free = 0;
    for (int below = 1; below < number; ++below) {
        if (Override(below).empty())
            ++free;
    }
    return free;
}

}  // namespace

ComPortChoice ChooseComPort(int number, const std::vector<PortInfo>& ports) {
    ComPortChoice choice;
    choice.number = number;
    if (number < 1 || number > kMaxComNumber)
        return choice;
    const std::string configured = Override(number);
    if (!configured.empty()) {
        choice.device = configured;
        choice.variable = VariableFor(number);
        const auto listed = std::find_if(ports.begin(), ports.end(), [&](const PortInfo& port) {
            return Names(configured, port);
        });
        if (listed != ports.end())
            choice.port = *listed;
        return choice;
    }
    const std::vector<const PortInfo*> left = PortsLeftByOverrides(ports);
    const size_t place = FreeNumbersBelow(number);
    if (place < left.size()) {
        choice.port = *left[place];
        choice.device = choice.port->device;
    }
    return choice;
}

std::string ComPortDevice(int number) {
    return ChooseComPort(number, ListSerialPorts(SystemRoot{}, Holders::kSkip)).device;
}

std::string DescribeComPort(const ComPortChoice& choice) {
    const std::string name = "COM" + std::to_string(choice.number);
    if (choice.device.empty())
        return "no serial port behind " + name;
    std::string text = choice.device;
    if (choice.port)
        text += " — " + PortLabel(*choice.port);
    if (!choice.variable.empty())
        text += " (set by " + choice.variable + ")";
    if (!choice.port && access(choice.device.c_str(), F_OK) != 0)
        text += ", not present";
    if (choice.port && !choice.port->holders.empty())
        text += "; in use: " + DescribeHolders(choice.port->holders);
    return text;
}

}  // namespace serial_ports

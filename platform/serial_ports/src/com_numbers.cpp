// SPDX-License-Identifier: MIT
#include "platform/serial_ports/com_numbers.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "platform/com_names/com_names.h"
#include "platform/serial_ports/src/com_variables.h"
#include "platform/serial_ports/src/device_presence.h"

namespace serial_ports {
namespace {

// Gives COM numbers to a list of ports and puts the outcome into words. A Numbering reads one
// environment variable per number, sets aside the ports those variables name and the console ports
// they don't, and deals the rest in list order to the numbers left free. Lookups by number, by
// port and over the variables each build one from the caller's list, so they agree while list and
// environment stay the same. A list in another order gives other numbers.
std::string VariableFor(int number) {
    return "KORVANE_COM" + std::to_string(number);
}

// Matches by name first, so a variable naming a device that has gone still claims its port.
bool Names(const std::string& path, const PortInfo& port) {
    return path == port.device || path == port.byId || SameDevice(path, port.device);
}

// The environment's variables and the ports they leave, read once for a round of lookups.
class Numbering {
public:
    explicit Numbering(const std::vector<PortInfo>& ports)
        : ports_(ports), variables_(ReadComVariables().values) {
        for (const PortInfo& port : ports) {
            const bool named =
                std::any_of(variables_.begin(), variables_.end(),
                            [&](const auto& variable) { return Names(variable.second, port); });
            if (!named && port.console)
                consoles_.push_back(port.device);
            else if (!named)
                left_.push_back(&port);
        }
    }

    bool SetByVariable(int number) const { return variables_.count(number) != 0; }

    // The numbers some variable sets, in order.
    std::vector<int> SetNumbers() const {
        std::vector<int> numbers;
        for (const auto& variable : variables_)
            numbers.push_back(variable.first);
        return numbers;
    }

    ComPortChoice Choose(int number) const {
        ComPortChoice choice;
        choice.number = number;
        if (number < 1 || number > com_names::kMaxComNumber)
            return choice;
        if (SetByVariable(number))
            return Configured(number);
        // Every free number below this one took a port of its own before it.
        const auto setBelow = std::distance(variables_.begin(), variables_.lower_bound(number));
        const size_t place = static_cast<size_t>(number - 1 - setBelow);
        if (place < left_.size()) {
            choice.port = *left_[place];
            choice.device = choice.port->device;
        } else {
            choice.unnumberedConsoles = consoles_;
        }
        return choice;
    }

    // The lowest number behind which `port` is; 0 for none.
    int NumberOf(const PortInfo& port) const {
        for (const auto& variable : variables_) {
            const ComPortChoice choice = Configured(variable.first);
            if (choice.port && choice.port->device == port.device)
                return variable.first;
        }
        const auto left = std::find_if(left_.begin(), left_.end(), [&](const PortInfo* candidate) {
            return candidate->device == port.device;
        });
        return left == left_.end() ? 0 : FreeNumber(static_cast<size_t>(left - left_.begin()));
    }

private:
    ComPortChoice Configured(int number) const {
        ComPortChoice choice;
        choice.number = number;
        choice.device = variables_.at(number);
        choice.variable = VariableFor(number);
        const auto listed = std::find_if(ports_.begin(), ports_.end(), [&](const PortInfo& port) {
            return Names(choice.device, port);
        });
        if (listed != ports_.end())
            choice.port = *listed;
        return choice;
    }

    // The number no variable sets that comes `place`-th, counted from 0; 0 past the last.
    int FreeNumber(size_t place) const {
        for (int number = 1; number <= com_names::kMaxComNumber; ++number) {
            if (!SetByVariable(number) && place-- == 0)
                return number;
        }
        return 0;
    }

    const std::vector<PortInfo>& ports_;
    std::map<int, std::string> variables_;  // KORVANE_COMn by n, the ones set and not empty
    std::vector<const PortInfo*> left_;     // in order, for the free numbers
    std::vector<std::string> consoles_;     // console ports no variable names
};

// "; /dev/ttyS0 carries the kernel's console and has no COM number (KORVANE_COM2 can name it)":
// why the port a person expects under a number is not there.
std::string UnnumberedConsoles(const ComPortChoice& choice) {
    if (choice.unnumberedConsoles.empty())
        return "";
    std::string devices;
    for (const std::string& device : choice.unnumberedConsoles)
        devices += (devices.empty() ? "" : ", ") + device;
    const bool one = choice.unnumberedConsoles.size() == 1;
    return "; " + devices + (one ? " carries" : " carry") + " the kernel's console and " +
           (one ? "has" : "have") + " no COM number (" + VariableFor(choice.number) +
           (one ? " can name it)" : " can name one of them)");
}

}  // namespace

ComPortChoice ChooseComPort(int number, const std::vector<PortInfo>& ports) {
    return Numbering(ports).Choose(number);
}

int ComNumberOf(const PortInfo& port, const std::vector<PortInfo>& ports) {
    if (ComNamesArePortNames())
        return com_names::ParseComName(port.name);
    return Numbering(ports).NumberOf(port);
}

std::vector<ComPortChoice> ComPortsSetByVariables(const std::vector<PortInfo>& ports) {
    if (ComNamesArePortNames())
        return {};  // a variable gives none of the system's COM names another port
    const Numbering numbering(ports);
    std::vector<ComPortChoice> choices;
    for (int number : numbering.SetNumbers())
        choices.push_back(numbering.Choose(number));
    return choices;
}

std::vector<std::string> IgnoredComVariables() {
    return ReadComVariables().ignored;
}

std::string ComPortDevice(int number) {
    return ChooseComPort(number, ListSerialPorts(SystemRoot{}, Holders::kSkip)).device;
}

std::string DescribeComPort(const ComPortChoice& choice) {
    const std::string name = "COM" + std::to_string(choice.number);
    if (choice.device.empty())
        return "no serial port behind " + name + UnnumberedConsoles(choice);
    std::string text = choice.device;
    if (choice.port)
        text += " — " + PortSummary(*choice.port);
    if (!choice.variable.empty())
        text += " (set by " + choice.variable + ")";
    // A device set by a variable can exist without being listed, so its absence is reported only
    // after a look at the device itself.
    if (!choice.port && !DevicePresent(choice.device))
        text += ", not present";
    if (choice.port && !choice.port->holders.empty())
        text += "; in use: " + DescribeHolders(choice.port->holders);
    return text;
}

}  // namespace serial_ports

// SPDX-License-Identifier: MIT
#include "platform/serial_ports/com_numbers.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdlib>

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
    // Keeps a reference to the list and pointers into it, so the list must outlive this object
    // unchanged.
    explicit Numbering(const std::vector<PortInfo>& ports) : ports_(ports) {
        for (int number = 1; number <= kMaxComNumber; ++number) {
            const char* value = std::getenv(VariableFor(number).c_str());
            // A variable set to an empty text counts as unset, and its number stays free.
            overrides_[number] = value != nullptr ? value : "";
        }
        for (const PortInfo& port : ports) {
            // Empty entries are skipped because an empty path would equal the empty byId of a port
            // without a link, which would then count as named.
            const bool named = std::any_of(
                overrides_.begin(), overrides_.end(),
                [&](const std::string& path) { return !path.empty() && Names(path, port); });
            if (!named && port.console)
                consoles_.push_back(port.device);
            else if (!named)
                left_.push_back(&port);
        }
    }

    bool SetByVariable(int number) const { return !overrides_[number].empty(); }

    ComPortChoice Choose(int number) const {
        ComPortChoice choice;
        choice.number = number;
        // Checked before the array is indexed; a number out of range comes back with no port
        // chosen.
        if (number < 1 || number > kMaxComNumber)
            return choice;
        if (!overrides_[number].empty())
            return Configured(choice);
        // Counts the free numbers below this one. With only KORVANE_COM2 set, COM3 has one below
        // it (COM1), so it gets left_[1], the second port left over.
        const size_t place = std::count(overrides_.begin() + 1, overrides_.begin() + number, "");
        if (place < left_.size()) {
            choice.port = *left_[place];
            choice.device = choice.port->device;
        } else {
            choice.unnumberedConsoles = consoles_;
        }
        return choice;
    }

private:
    // The device stays as the variable spells it. When no listed port matches, the port stays
    // unset and the device is still handed out.
    ComPortChoice Configured(ComPortChoice choice) const {
        choice.device = overrides_[choice.number];
        choice.variable = VariableFor(choice.number);
        const auto listed = std::find_if(ports_.begin(), ports_.end(), [&](const PortInfo& port) {
            return Names(choice.device, port);
        });
        if (listed != ports_.end())
            choice.port = *listed;
        return choice;
    }

    const std::vector<PortInfo>& ports_;
    std::array<std::string, kMaxComNumber + 1> overrides_;  // by number; "" where unset
    std::vector<const PortInfo*> left_;                     // in order, for the free numbers
    std::vector<std::string> consoles_;                     // console ports no variable names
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

// Accepts COM in either case and a decimal number without leading zeros: "com7" gives 7, while
// "COM07" and "COM7x" give 0, which stands for no COM name.
int ParseComName(const char* name) {
    if (name == nullptr || strncasecmp(name, "COM", 3) != 0)
        return 0;
    const char* digits = name + 3;
    if (*digits < '1' || *digits > '9')
        return 0;
    int number = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9')
            return 0;
        number = number * 10 + (*p - '0');
        // Tested after each digit, so a long row of digits is refused before the number can
        // overflow.
        if (number > kMaxComNumber)
            return 0;
    }
    return number;
}

ComPortChoice ChooseComPort(int number, const std::vector<PortInfo>& ports) {
    return Numbering(ports).Choose(number);
}

// Tries the numbers upwards, so a port that two variables name gets the lower one. A console port
// no variable names, or a port beyond the last free number, gets 0.
int ComNumberOf(const PortInfo& port, const std::vector<PortInfo>& ports) {
    if (ComNamesArePortNames())
        return ParseComName(port.name.c_str());
    const Numbering numbering(ports);
    for (int number = 1; number <= kMaxComNumber; ++number) {
        const ComPortChoice choice = numbering.Choose(number);
        if (choice.port && choice.port->device == port.device)
            return number;
    }
    return 0;
}

std::vector<ComPortChoice> ComPortsSetByVariables(const std::vector<PortInfo>& ports) {
    if (ComNamesArePortNames())
        return {};  // a variable gives none of the system's COM names another port
    const Numbering numbering(ports);
    std::vector<ComPortChoice> choices;
    for (int number = 1; number <= kMaxComNumber; ++number) {
        if (numbering.SetByVariable(number))
            choices.push_back(numbering.Choose(number));
    }
    return choices;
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

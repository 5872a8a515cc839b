// SPDX-License-Identifier: MIT
#include "platform/serial_ports/src/port_order.h"

#include <algorithm>
#include <tuple>

namespace serial_ports {
namespace {

// "ttyUSB10" as ("ttyUSB", 10): kernel names end in the port's number.
std::pair<std::string, unsigned long> SplitTrailingNumber(const std::string& name) {
    const size_t digits = name.find_last_not_of("0123456789") + 1;
    if (digits == name.size() || name.size() - digits > 9)
        return {name, 0};
    return {name.substr(0, digits), std::stoul(name.substr(digits))};
}

// A by-id name names the adapter (maker, product, serial), so an adapter keeps its place when it
// is plugged in again, into another socket or after another one. An adapter without one (no
// udev, or a twin without a serial number) goes after those that have one.
auto OrderKey(const PortInfo& port) {
    const bool byIdLast = port.byId.empty();
    return std::make_tuple(!port.usb, port.usb && byIdLast, port.usb ? port.byId : std::string(),
                           SplitTrailingNumber(port.name), port.name);
}

}  // namespace

void SortForNumbering(std::vector<PortInfo>* ports) {
    std::sort(ports->begin(), ports->end(),
              [](const PortInfo& a, const PortInfo& b) { return OrderKey(a) < OrderKey(b); });
}

}  // namespace serial_ports

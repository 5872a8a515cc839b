// SPDX-License-Identifier: MIT
// The texts that tell a person which port is which and who else has it.
#include <string>

#include "platform/serial_ports/serial_ports.h"

namespace serial_ports {
namespace {

// Makers often repeat their name in the product string; say it once.
std::string UsbLabel(const PortInfo& port) {
    const std::string& maker = port.manufacturer;
    const std::string& product = port.product;
    if (maker.empty() && product.empty())
        return "USB " + port.vendorId + ":" + port.productId;
    if (maker.empty() || product.compare(0, maker.size(), maker) == 0)
        return product;
    return product.empty() ? maker : maker + " " + product;
}

}  // namespace

// A port off USB has a name of its own only where the system gives one (Windows' friendly
// name, "Communications Port").
std::string PortLabel(const PortInfo& port) {
    if (port.usb)
        return UsbLabel(port);
    if (!port.product.empty())
        return port.product;
    return port.driver.empty() ? "serial port" : "serial port (" + port.driver + ")";
}

std::string PortSummary(const PortInfo& port) {
    return PortLabel(port) + (port.serial.empty() ? "" : ", serial " + port.serial) +
           (port.console ? ", the kernel's console" : "");
}

namespace {

// Windows tells that a port is held, not by whom: such a holder has no process id.
std::string DescribeHolder(const PortHolder& holder) {
    if (holder.pid == 0)
        return "another program has it open";
    std::string who = holder.command.empty()
                          ? "process " + std::to_string(holder.pid)
                          : holder.command + " (pid " + std::to_string(holder.pid) + ")";
    if (holder.hasOpen && holder.holdsLock)
        return who + " has it open and holds its lock";
    return who + (holder.hasOpen ? " has it open" : " holds its lock");
}

}  // namespace

std::string DescribeHolders(const std::vector<PortHolder>& holders) {
    std::string text;
    for (const PortHolder& holder : holders)
        text += (text.empty() ? "" : ", ") + DescribeHolder(holder);
    return text;
}

std::string DescribePort(const PortInfo& port) {
    std::string text = port.device + " — " + PortSummary(port);
    if (!port.holders.empty())
        text += "; in use: " + DescribeHolders(port.holders);
    return text;
}

}  // namespace serial_ports

// SPDX-License-Identifier: MIT
#include "cli/ports/PortsTable.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/serial_ports/com_numbers.h"

namespace cli {
namespace {

using serial_ports::PortInfo;

using Row = std::vector<std::string>;

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

std::string ComName(const PortInfo& port, const std::vector<PortInfo>& ports) {
    const int number = serial_ports::ComNumberOf(port, ports);
    return number == 0 ? "" : "COM" + std::to_string(number);
}

// Short enough for a column: "ModemManager (812), minicom (901)".
std::string HolderNames(const PortInfo& port) {
    std::string text;
    for (const serial_ports::PortHolder& holder : port.holders) {
        const std::string pid = std::to_string(holder.pid);
        text += (text.empty() ? "" : ", ") +
                (holder.command.empty() ? "pid " + pid : holder.command + " (" + pid + ")");
    }
    return text;
}

Row RowOf(const PortInfo& port, const std::vector<PortInfo>& ports) {
    const std::string ids = port.usb ? port.vendorId + ":" + port.productId : "";
    return {
        port.device,         OrDash(ComName(port, ports)),  OrDash(port.driver),      OrDash(ids),
        OrDash(port.serial), serial_ports::PortLabel(port), OrDash(HolderNames(port))};
}

std::string Line(const Row& row, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
        line += row[i];
        if (i + 1 < row.size())
            line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    return line + "\n";
}

nlohmann::json StringOrNull(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

nlohmann::json JsonOf(const PortInfo& port, const std::vector<PortInfo>& ports) {
    nlohmann::json holders = nlohmann::json::array();
    for (const serial_ports::PortHolder& holder : port.holders) {
        holders.push_back({{"pid", holder.pid},
                           {"command", StringOrNull(holder.command)},
                           {"lock", holder.holdsLock},
                           {"open", holder.hasOpen}});
    }
    const std::string com = ComName(port, ports);
    return {{"device", port.device},
            {"name", port.name},
            {"by_id", StringOrNull(port.byId)},
            {"driver", StringOrNull(port.driver)},
            {"usb", port.usb},
            {"vendor_id", StringOrNull(port.vendorId)},
            {"product_id", StringOrNull(port.productId)},
            {"manufacturer", StringOrNull(port.manufacturer)},
            {"product", StringOrNull(port.product)},
            {"serial", StringOrNull(port.serial)},
            {"com", StringOrNull(com)},
            {"holders", holders}};
}

}  // namespace

// Widths count bytes: the strings the kernel gives are ASCII in practice.
std::string PortsTable(const std::vector<PortInfo>& ports) {
    if (ports.empty())
        return "no serial ports found\n";
    std::vector<Row> rows = {
        {"DEVICE", "COM", "DRIVER", "USB ID", "SERIAL", "PRODUCT", "IN USE BY"}};
    for (const PortInfo& port : ports)
        rows.push_back(RowOf(port, ports));
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    std::string table = Line(rows.front(), widths);
    for (size_t i = 0; i < ports.size(); ++i) {
        table += Line(rows[i + 1], widths);
        if (!ports[i].byId.empty())
            table += "  by-id: " + ports[i].byId + "\n";
    }
    return table;
}

std::string PortsJson(const std::vector<PortInfo>& ports) {
    nlohmann::json list = nlohmann::json::array();
    for (const PortInfo& port : ports)
        list.push_back(JsonOf(port, ports));
    return list.dump(2) + "\n";
}

}  // namespace cli

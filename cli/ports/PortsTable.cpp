// SPDX-License-Identifier: MIT
#include "cli/ports/PortsTable.h"

#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/serial_ports/com_numbers.h"

namespace cli {
namespace {

using serial_ports::PortInfo;

using Row = std::vector<std::string>;

// The table marks a missing value with a dash so that its column stays visible; PortsJson writes
// null for the same gap.
std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

// Number 0 stands for no number and gives an empty name, which the table then shows as "-" and the
// JSON as null; 3 gives "COM3".
std::string ComName(int number) {
    return number == 0 ? "" : "COM" + std::to_string(number);
}

// Short enough for a column: "ModemManager (812), minicom (901)".
std::string HolderNames(const PortInfo& port) {
    std::string text;
    for (const serial_ports::PortHolder& holder : port.holders) {
        const std::string pid = std::to_string(holder.pid);
        // A holder whose command is unknown is still listed, by its number alone: "pid 812"
        // instead of "minicom (812)".
        text += (text.empty() ? "" : ", ") +
                (holder.command.empty() ? "pid " + pid : holder.command + " (" + pid + ")");
    }
    return text;
}

// What the product column says of a device only a variable names.
std::string UnlistedLabel(const PortsEntry& entry) {
    return "set by " + entry.variable + (entry.present ? "" : ", not present");
}

// What a variable names that flash turns away whatever the port (the console aside, which
// --force lets through): "a directory", "/dev/tty, the controlling terminal of ...".
std::string NotAPort(const std::string& device, const serial_ports::SystemRoot& root) {
    // The alias is asked about first, in the same order as CheckBeforeOpen, so the reason listed
    // here is the one flash would give. An empty result means that neither check objects.
    const std::string alias = serial_ports::WhatAliasStandsFor(device, root);
    if (!alias.empty())
        return device + ", " + alias;
    return serial_ports::WhyNotATerminal(device, root);
}

// The cells must keep the number and order of the header row in PortsTable: the widths are sized
// by that header and indexed by these cells.
Row RowOf(const PortsEntry& entry) {
    const PortInfo& port = entry.port;
    // A port that is not USB gets no ids at all, so its cell becomes "-" and not a bare ":".
    const std::string ids = port.usb ? port.vendorId + ":" + port.productId : "";
    const std::string label = entry.listed ? serial_ports::PortLabel(port) : UnlistedLabel(entry);
    return {port.device,
            OrDash(entry.com),
            OrDash(port.driver),
            OrDash(ids),
            OrDash(port.serial),
            label,
            OrDash(HolderNames(port))};
}

std::vector<std::string> Notes(const PortsEntry& entry) {
    std::vector<std::string> notes;
    if (!entry.port.byId.empty())
        notes.push_back("by-id: " + entry.port.byId);
    if (entry.port.console)
        notes.push_back(
            "the kernel's console: no COM number of its own, and flash refuses it without "
            "--force");
    // Only a listed port needs this note: for an unlisted device, UnlistedLabel already puts the
    // variable in the product column.
    if (entry.listed && !entry.variable.empty())
        notes.push_back(entry.com + " set by " + entry.variable);
    // PortsEntries fills notAPort only for devices that a variable names, so the sentence has a
    // variable to begin with.
    if (!entry.notAPort.empty())
        notes.push_back(entry.variable + " names no serial port but " + entry.notAPort +
                        ": flash refuses it");
    return notes;
}

// Each width must be at least the size of its cell, or the unsigned subtraction wraps round to a
// huge padding. A 4-byte cell in a 6-byte column gets 6 - 4 + 2 = 4 spaces. The last cell gets
// none, so lines do not end in blanks.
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

nlohmann::json JsonOf(const PortsEntry& entry) {
    const PortInfo& port = entry.port;
    // Starting from an explicit array makes a port without holders print [] rather than null.
    nlohmann::json holders = nlohmann::json::array();
    for (const serial_ports::PortHolder& holder : port.holders) {
        holders.push_back({{"pid", holder.pid},
                           {"command", StringOrNull(holder.command)},
                           {"lock", holder.holdsLock},
                           {"open", holder.hasOpen}});
    }
    return {{"device", port.device},
            {"name", StringOrNull(port.name)},
            {"by_id", StringOrNull(port.byId)},
            {"driver", StringOrNull(port.driver)},
            {"usb", port.usb},
            {"vendor_id", StringOrNull(port.vendorId)},
            {"product_id", StringOrNull(port.productId)},
            {"manufacturer", StringOrNull(port.manufacturer)},
            {"product", StringOrNull(port.product)},
            {"serial", StringOrNull(port.serial)},
            {"com", StringOrNull(entry.com)},
            {"com_variable", StringOrNull(entry.variable)},
            {"console", port.console},
            {"listed", entry.listed},
            {"present", entry.present},
            {"not_a_port", StringOrNull(entry.notAPort)},
            {"holders", holders}};
}

}  // namespace

// Listed ports go in first, because the second loop searches them: a variable either marks a port
// already there or adds an entry of its own at the end. Both number lookups use the same list of
// ports, so they judge one state of the machine.
std::vector<PortsEntry> PortsEntries(const serial_ports::SystemRoot& root) {
    const std::vector<PortInfo> ports = serial_ports::ListSerialPorts(root);
    const std::vector<serial_ports::ComPortChoice> set =
        serial_ports::ComPortsSetByVariables(ports);
    std::vector<PortsEntry> entries;
    for (const PortInfo& port : ports)
        entries.push_back(
            {port, ComName(serial_ports::ComNumberOf(port, ports)), "", true, true, ""});
    for (const serial_ports::ComPortChoice& choice : set) {
        const std::string com = ComName(choice.number);
        // A variable is tied to its port by the COM number, not by the path: the choice for 3
        // finds the listed entry that ComNumberOf named "COM3". Testing listed passes over the
        // entries that earlier rounds of this loop appended.
        const auto listed = std::find_if(entries.begin(), entries.end(), [&](const PortsEntry& e) {
            return e.listed && e.com == com;
        });
        if (listed != entries.end()) {
            listed->variable = choice.variable;
            continue;
        }
        // Only the path and the console flag are filled in by the lines below; the other port
        // fields keep their defaults, and no holders are looked up here.
        PortsEntry entry{PortInfo{}, com, choice.variable, false, false, ""};
        entry.port.device = choice.device;
        entry.port.console = serial_ports::IsKernelConsole(choice.device, root);
        // F_OK asks only whether the path exists, not whether this user may open it. It follows
        // links, so a link whose target is gone counts as not present.
        entry.present = access(choice.device.c_str(), F_OK) == 0;
        entry.notAPort = NotAPort(choice.device, root);
        entries.push_back(entry);
    }
    return entries;
}

// Widths count bytes: the strings the kernel gives are ASCII in practice.
std::string PortsTable(const std::vector<PortsEntry>& entries) {
    // Without entries there is a sentence instead of a lone header; PortsJson gives an empty array
    // in that case.
    if (entries.empty())
        return "no serial ports found\n";
    // The header is a row like the others, so its titles count towards the widths and a column of
    // short values still fits its title. It also shifts the rows by one: entry i is rows[i + 1].
    std::vector<Row> rows = {
        {"DEVICE", "COM", "DRIVER", "USB ID", "SERIAL", "PRODUCT", "IN USE BY"}};
    for (const PortsEntry& entry : entries)
        rows.push_back(RowOf(entry));
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    std::string table = Line(rows.front(), widths);
    for (size_t i = 0; i < entries.size(); ++i) {
        table += Line(rows[i + 1], widths);
        // Notes are added after the widths are settled and outside the columns, so a long by-id
        // path does not stretch the table.
        for (const std::string& note : Notes(entries[i]))
            table += "  " + note + "\n";
    }
    return table;
}

std::string PortsJson(const std::vector<PortsEntry>& entries) {
    nlohmann::json list = nlohmann::json::array();
    for (const PortsEntry& entry : entries)
        list.push_back(JsonOf(entry));
    return list.dump(2) + "\n";
}

}  // namespace cli

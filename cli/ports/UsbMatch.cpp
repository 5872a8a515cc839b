// SPDX-License-Identifier: MIT
#include "cli/ports/UsbMatch.h"

#include <algorithm>
#include <cctype>

namespace cli {
namespace {

// Ids as the kernel writes them: "403" and "0403" are the same vendor.
std::optional<std::string> NormalisedId(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    std::string id = std::string(4 - text.size(), '0') + text;
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return id;
}

}  // namespace

std::optional<UsbMatch> ParseUsbMatch(const std::string& text) {
    const size_t first = text.find(':');
    if (first == std::string::npos)
        return text.empty() ? std::nullopt : std::optional<UsbMatch>(UsbMatch{"", "", text});
    const size_t second = text.find(':', first + 1);
    const std::optional<std::string> vendor = NormalisedId(text.substr(0, first));
    const std::optional<std::string> product = NormalisedId(
        text.substr(first + 1, second == std::string::npos ? second : second - first - 1));
    if (!vendor || !product)
        return std::nullopt;
    UsbMatch match{*vendor, *product, ""};
    if (second != std::string::npos) {
        match.serial = text.substr(second + 1);
        if (match.serial.empty())
            return std::nullopt;
    }
    return match;
}

namespace {

// Windows hands serial numbers on in capitals in its device IDs; a serial written as the
// adapter reports it matches on both systems. Two adapters told apart by case alone are no
// match for either, not a wrong one: the argument names several.
bool SameSerial(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool Matches(const UsbMatch& match, const serial_ports::PortInfo& port) {
    return port.usb && (match.vendorId.empty() || match.vendorId == port.vendorId) &&
           (match.productId.empty() || match.productId == port.productId) &&
           (match.serial.empty() || SameSerial(match.serial, port.serial));
}

std::string DescribeCandidate(const serial_ports::PortInfo& port) {
    const std::string ids = port.vendorId + ":" + port.productId;
    const std::string summary = serial_ports::PortSummary(port);
    // An adapter without strings is already labelled by its ids.
    const bool labelledByIds = summary.compare(0, 4 + ids.size(), "USB " + ids) == 0;
    return port.device + " (" + (labelledByIds ? summary.substr(4) : ids + " " + summary) + ")";
}

}  // namespace cli

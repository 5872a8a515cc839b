// SPDX-License-Identifier: MIT
#include "cli/status/StatusAddress.h"

#include <cstdlib>

namespace cli {

namespace {

// Turns the text of --status-page into a host and port, and back into text. ParseStatusAddress
// splits with SplitHost, checks with ParsePort and assigns `address` only when both succeed, so
// refused text leaves it unchanged. Five digits at most keep strtol from overflowing; 70000 then
// fails the range test.
bool ParsePort(const std::string& text, int* port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 65535)
        return false;
    *port = static_cast<int>(value);
    return true;
}

// The host before the port's colon: "[v6]" loses its brackets; a bare IPv6 address, whose
// colons leave the port unclear, is refused.
bool SplitHost(const std::string& text, std::string* host, std::string* port) {
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        // Refuses "[]:80" and "[::1]" without a port; the length is tested before the character
        // after the bracket is read.
        if (close == std::string::npos || close == 1 || close + 1 >= text.size() ||
            text[close + 1] != ':')
            return false;
        *host = text.substr(1, close - 1);
        *port = text.substr(close + 2);
        return true;
    }
    const size_t colon = text.rfind(':');
    // "8080" is all port; the empty host leaves the default in place.
    if (colon == std::string::npos) {
        *port = text;
        return true;
    }
    *host = text.substr(0, colon);
    *port = text.substr(colon + 1);
    // "::1:8080" splits into "::1" and "8080", and the colons left in the host refuse it, as does
    // the empty host of ":8080".
    return !host->empty() && host->find(':') == std::string::npos;
}

}  // namespace

bool ParseStatusAddress(const std::string& text, StatusAddress* address, std::string* error) {
    StatusAddress parsed;
    std::string host;
    std::string port;
    if (!SplitHost(text, &host, &port) || !ParsePort(port, &parsed.port)) {
        *error =
            "--status-page takes [HOST:]TCPPORT, the port 0 to 65535 (0: any free one), "
            "an IPv6 host in brackets; not '" +
            text + "'";
        return false;
    }
    if (!host.empty())
        parsed.host = host;
    *address = parsed;
    return true;
}

std::string AddressText(const StatusAddress& address) {
    // Only an IPv6 host has colons; it gets its brackets back.
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace cli

// SPDX-License-Identifier: MIT
// Where the live page listens: `[HOST:]TCPPORT`, the host 127.0.0.1 unless one is given (a
// name, an IPv4 address, or an IPv6 one in brackets, "[::1]:8080"), the port 1 to 65535, or 0
// for any free one.
#ifndef KORVANE_CLI_STATUS_STATUSADDRESS_H
#define KORVANE_CLI_STATUS_STATUSADDRESS_H

#include <string>

namespace cli {

struct StatusAddress {
    std::string host = "127.0.0.1";
    int port = 0;
};

// False, with the reason in `error`, for text that names no address at all.
bool ParseStatusAddress(const std::string& text, StatusAddress* address, std::string* error);

// "127.0.0.1:8080", "[::1]:8080"
std::string AddressText(const StatusAddress& address);

}  // namespace cli

#endif

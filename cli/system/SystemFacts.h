// SPDX-License-Identifier: MIT
// What a record asks of the system: random bytes for its id and the host's name for the station
// it names. Random bytes come from the kernel (getrandom on Linux, BCryptGenRandom on Windows),
// never from a generator seeded by the program, since two stations started in the same second
// must not make the same ids.
#ifndef KORVANE_CLI_SYSTEM_SYSTEMFACTS_H
#define KORVANE_CLI_SYSTEM_SYSTEMFACTS_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

// Fills `count` bytes from the system's random source; false when it cannot.
bool SystemRandomBytes(uint8_t* bytes, size_t count);

// The host's name (UTF-8); empty when the system cannot tell it.
std::string HostName();

}  // namespace cli

#endif

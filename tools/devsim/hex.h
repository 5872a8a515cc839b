// SPDX-License-Identifier: MIT
#ifndef KORVANE_TOOLS_DEVSIM_HEX_H
#define KORVANE_TOOLS_DEVSIM_HEX_H

// Bytes as text for reports and logs, and back.

#include <optional>
#include <string>

#include "tools/devsim/wire.h"

namespace devsim {

std::string HexByte(uint8_t value);                      // "0x7f"
std::string HexBytes(const Bytes& bytes);                // "46 b9 6a"
std::string HexString(const Bytes& bytes);               // "46b96a"
std::optional<Bytes> ParseHex(const std::string& text);  // "46b9", "46 B9" or "46:b9"

}  // namespace devsim

#endif  // KORVANE_TOOLS_DEVSIM_HEX_H

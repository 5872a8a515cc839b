// SPDX-License-Identifier: MIT
// What a flash run needs of a serial port, and no more: something to wait on, reads and
// writes that never wait, and the two modem lines. The real port sits on the serial line
// layer; tests put a line of their own behind the same face.
#ifndef KORVANE_CLI_LINK_PORTLINK_H
#define KORVANE_CLI_LINK_PORTLINK_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/link/WaitTarget.h"

namespace cli {

enum class IoStatus {
    kDone,        // `count` bytes moved (possibly 0 for a write the line had no room for)
    kWouldBlock,  // nothing to read now
    kHungUp,      // the line is gone: adapter unplugged, or the other end closed
    kFailed,      // any other error; `error` says which
};

struct IoResult {
    IoStatus status = IoStatus::kDone;
    size_t count = 0;
    std::string error;
};

enum class ModemLine { kDtr, kRts };

// The modem status lines the far end drives, where a fixture can say whether a board is in.
struct ModemInputs {
    bool dsr = false;  // data set ready
    bool cd = false;   // carrier detect

    bool operator==(const ModemInputs& other) const { return dsr == other.dsr && cd == other.cd; }
    bool operator!=(const ModemInputs& other) const { return !(*this == other); }
};

class PortLink {
public:
    virtual ~PortLink() = default;

    // What the loop waits on for input, output room and hang-ups (WaitTarget.h).
    virtual WaitTarget Waitable() const = 0;
    // Up to `capacity` received bytes, without waiting.
    virtual IoResult Read(uint8_t* buffer, size_t capacity) = 0;
    // As many of the bytes as the line takes now, without waiting.
    virtual IoResult Write(const uint8_t* data, size_t count) = 0;
    // Raises (asserted) or lowers a modem line; false with `error` set when the driver refuses.
    virtual bool SetModemLine(ModemLine line, bool asserted, std::string* error) = 0;
    // Reads the status lines; false with `error` set where the device has none.
    virtual bool ReadModemInputs(ModemInputs* inputs, std::string* error) = 0;
    // Whether the driver holds the line in low latency: it hands each byte on as it comes.
    virtual bool LowLatency() const = 0;
};

}  // namespace cli

#endif

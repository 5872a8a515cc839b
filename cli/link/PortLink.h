// SPDX-License-Identifier: MIT
// What a flash run needs of a serial port, and no more: something to wait on, reads and
// writes that never wait, and the two modem lines, in the serial line's own terms (its wait
// point, its Status and ModemStatus). The real port is a serial_line::Line; tests put a line of
// their own behind the same face.
#ifndef KORVANE_CLI_LINK_PORTLINK_H
#define KORVANE_CLI_LINK_PORTLINK_H

#include <cstddef>
#include <cstdint>

#include "platform/serial_line/line.h"
#include "platform/serial_line/status.h"

namespace cli {

enum class ModemLine { kDtr, kRts };

class PortLink {
public:
    virtual ~PortLink() = default;

    // What the loop waits on for input, output room and hang-ups.
    virtual serial_line::WaitPoint Waitable() const = 0;
    // Up to `capacity` received bytes, without waiting: *got is 0 when nothing is queued;
    // kHungUp once the line has gone (as Line::ReadQueued).
    virtual serial_line::Status Read(uint8_t* buffer, size_t capacity, size_t* got) = 0;
    // As many of the bytes as the line takes now, without waiting: *sent is 0 when it is full.
    virtual serial_line::Status Write(const uint8_t* data, size_t count, size_t* sent) = 0;
    // Raises or lowers a modem line; kNoModemLines where the device has none.
    virtual serial_line::Status SetModemLine(ModemLine line, bool raised) = 0;
    // Reads the status lines; kNoModemLines where the device has none.
    virtual serial_line::Status ReadModemInputs(serial_line::ModemStatus* inputs) = 0;
    // Whether the driver holds the line in low latency: it hands each byte on as it comes.
    virtual bool LowLatency() const = 0;
};

}  // namespace cli

#endif

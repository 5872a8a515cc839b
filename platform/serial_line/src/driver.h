// SPDX-License-Identifier: MIT
// Terminal driver requests that need kernel headers of their own: the kernel's termios2 record
// clashes with the C library's termios, so these live apart from the rest of the line code.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_DRIVER_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_DRIVER_H

#include <cstdint>

namespace serial_line {

// Sets input and output to `rate` bits per second through the arbitrary-rate interface, leaving
// the rest of the line format alone. False when the driver refuses the request.
bool SetArbitraryBaudRate(int fd, std::uint32_t rate);

// The output rate the kernel holds for the line, whichever way it was set.
bool ReadBaudRate(int fd, std::uint32_t* rate);

// Asks the driver to hand received bytes on at once (USB adapters otherwise hold them for their
// latency timer). True only when this call switched it on and the flag reads back set: cdc_acm
// accepts the request and keeps nothing of it. Drivers that refuse are left alone.
bool EnableLowLatency(int fd);
void DisableLowLatency(int fd);

}  // namespace serial_line

#endif

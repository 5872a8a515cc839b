// SPDX-License-Identifier: MIT
// A line format in termios flags and back, without a device.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_FORMAT_FLAGS_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_FORMAT_FLAGS_H

#include <termios.h>

#include "platform/serial_line/line_format.h"

namespace serial_line {

// Puts a valid format into the flags; the rate and every flag the format does not name stay.
void WriteFormatFlags(const LineFormat& format, termios* line);
// Fills every member of the format but the rate from the flags.
void ReadFormatFlags(const termios& line, LineFormat* format);
// Whether two settings agree in every flag that a format sets.
bool SameFormatFlags(const termios& a, const termios& b);

}  // namespace serial_line

#endif

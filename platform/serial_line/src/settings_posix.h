// SPDX-License-Identifier: MIT
// The termios settings of an open terminal: raw mode, the format, and the settings to put back.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_SETTINGS_POSIX_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_SETTINGS_POSIX_H

#include <termios.h>

#include <cstdint>

#include "platform/serial_line/line_format.h"
#include "platform/serial_line/status.h"

namespace serial_line {

struct SavedSettings {
    termios line{};
    std::uint32_t rate = 0;
};

bool SaveSettings(int fd, SavedSettings* saved);
bool RestoreSettings(int fd, const SavedSettings& saved);
// Restores them at the end of a session: what was written leaves first, unread input goes.
bool PutBackSettings(int fd, const SavedSettings& saved);

// Raw binary at the line's current rate (see line.h).
bool MakeRaw(int fd);

Status ApplyFormat(int fd, const LineFormat& format);
Status ReportFormat(int fd, LineFormat* format);

}  // namespace serial_line

#endif

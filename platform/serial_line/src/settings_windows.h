// SPDX-License-Identifier: MIT
// The settings of an open COM port: its DCB and timeouts, raw mode, the format, and what to put
// back at the close.
#ifndef KORVANE_PLATFORM_SERIAL_LINE_SRC_SETTINGS_WINDOWS_H
#define KORVANE_PLATFORM_SERIAL_LINE_SRC_SETTINGS_WINDOWS_H

#include <windows.h>

#include "platform/serial_line/line_format.h"
#include "platform/serial_line/status.h"

namespace serial_line {

// The levels the line holds DTR and RTS at. Every DCB written carries them, since SetCommState
// sets both lines from its DCB.
struct ModemLevels {
    bool dtr = true;
    bool rts = true;
};

struct SavedComSettings {
    DCB dcb{};
    COMMTIMEOUTS timeouts{};
};

bool SaveComSettings(HANDLE port, SavedComSettings* saved);
bool RestoreComSettings(HANDLE port, const SavedComSettings& saved);

// Raw binary at the port's current rate, as on Linux: 8 data bits, no parity, one stop bit, no
// flow control of either kind, no character replaced or dropped, and errors that do not stop
// the port until someone clears them. DTR and RTS at `levels`.
bool MakeRaw(HANDLE port, const ModemLevels& levels);

// No timeouts at all: a read completes once it has all the bytes it asks for, a write once the
// driver has taken every byte (the line's own deadlines bound both).
bool SetLineTimeouts(HANDLE port);

// As Line::SetFormat and Line::GetFormat.
Status ApplyFormat(HANDLE port, const LineFormat& format, const ModemLevels& levels);
Status ReportFormat(HANDLE port, LineFormat* format);

}  // namespace serial_line

#endif

// SPDX-License-Identifier: MIT
// The line settings word handed to CSerialPort::Open, and the baud rates it can name.
#ifndef KORVANE_SERIAL_SERIALSETTINGS_H
#define KORVANE_SERIAL_SERIALSETTINGS_H

#include <cstddef>

#include <windef.h>

// Four bytes passed by value as one 32-bit word, the first field in the lowest byte.
struct SerialSettings {
    BYTE byBaudIndex = 0;  // index into g_dwBaudRates
    BYTE byDataBits = 0;   // copied into DCB.ByteSize
    BYTE byParity = 0;     // the parity code for DCB.Parity (NOPARITY ...)
    BYTE byStopBits = 0;   // the stop-bit code for DCB.StopBits (ONESTOPBIT ...)
};
static_assert(sizeof(SerialSettings) == 4, "the settings travel as one 32-bit word");
static_assert(offsetof(SerialSettings, byBaudIndex) == 0 &&
                  offsetof(SerialSettings, byStopBits) == 3,
              "the baud index is the lowest byte of the word");

constexpr int BAUD_RATE_COUNT = 10;
extern const DWORD g_dwBaudRates[BAUD_RATE_COUNT];

#endif

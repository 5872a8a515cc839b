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

// Two more rates than the main window's baud box lists.
constexpr int BAUD_RATE_COUNT = 10;
inline constexpr DWORD g_dwBaudRates[BAUD_RATE_COUNT] = {1200,  2400,  4800,   9600,   19200,
                                                         38400, 57600, 115200, 128000, 256000};

// The index of nRate in g_dwBaudRates; BAUD_RATE_COUNT when the table has no such rate.
constexpr BYTE BaudIndexOf(DWORD nRate) {
    BYTE nIndex = 0;
    while (nIndex < BAUD_RATE_COUNT && g_dwBaudRates[nIndex] != nRate)
        ++nIndex;
    return nIndex;
}

#endif

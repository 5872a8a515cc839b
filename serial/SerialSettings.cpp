// SPDX-License-Identifier: MIT
#include "serial/SerialSettings.h"

// Two more rates than the main window's baud box lists.
const DWORD g_dwBaudRates[BAUD_RATE_COUNT] = {1200,  2400,  4800,   9600,   19200,
                                              38400, 57600, 115200, 128000, 256000};

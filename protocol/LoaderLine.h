// SPDX-License-Identifier: MIT
// The serial line the boot loader listens on, and the time a host keeps on it: the same for the
// window and the command-line tool. Each front end sets its own port from these and times its
// own run; the serial line below knows none of them, since it takes the format it is given.
#ifndef KORVANE_PROTOCOL_LOADERLINE_H
#define KORVANE_PROTOCOL_LOADERLINE_H

#include <windef.h>

// 19200 baud, 8 data bits, no parity bit, one stop bit, no flow control.
constexpr DWORD LINE_BAUD_RATE = 19200;
constexpr BYTE LINE_DATA_BITS = 8;
constexpr BOOL LINE_PARITY_BIT = FALSE;
constexpr BYTE LINE_STOP_BITS = 1;

// A sync byte goes out this often until the device answers.
constexpr UINT RUN_SYNC_PERIOD_MS = 10;
// A run that has had no frame to send for this long is over: the device fell silent.
constexpr UINT RUN_SILENCE_LIMIT_MS = 10000;
// Received bytes taken from the port at a time, and so the most the engine is offered at once.
constexpr DWORD RUN_READ_BYTES = 1024;

#endif

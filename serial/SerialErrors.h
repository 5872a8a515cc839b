// SPDX-License-Identifier: MIT
// The last-error codes of CSerialPort and the texts shown for them.
#ifndef KORVANE_SERIAL_SERIALERRORS_H
#define KORVANE_SERIAL_SERIALERRORS_H

#include <windef.h>

enum SerialErrorCode : int {
    SERIAL_OK = 0,
    SERIAL_E_OPEN = 1,         // port number out of range, or the port is absent or busy
    SERIAL_E_INIT = 2,         // queues, event mask or timeouts refused
    SERIAL_E_CONFIG = 3,       // line format could not be read or set
    SERIAL_E_READ_EVENT = 4,   // no event for the read record
    SERIAL_E_WRITE_EVENT = 5,  // no event for the write record
    SERIAL_E_CLOSE = 100,      // the port handle would not close
};

// The text of a code; "未知串口错误" for any code not listed above.
LPCSTR SerialErrorText(int code);

#endif

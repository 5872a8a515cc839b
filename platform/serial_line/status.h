// SPDX-License-Identifier: MIT
// What a serial line call came to: a code from one table, with the system's error number behind
// it (errno on Linux, GetLastError() on Windows).
#ifndef KORVANE_PLATFORM_SERIAL_LINE_STATUS_H
#define KORVANE_PLATFORM_SERIAL_LINE_STATUS_H

#include <string>

namespace serial_line {

enum class Error {
    kNone = 0,
    kNotFound,           // no device at the path
    kBusy,               // another program (or another line of ours) holds the device
    kNoPermission,       // the device exists but we may not open it
    kNotATerminal,       // the path names something that is not a tty
    kIo,                 // any other failure of the system; errno says which
    kBadArgument,        // a request that no line can carry out
    kUnsupportedFormat,  // a valid line format this device does not take
    kNoModemLines,       // the device has no DTR/RTS (a pseudo-terminal, for one)
    kTimedOut,           // the bound or deadline passed first
    kWoken,              // Wake() ended the wait
    kHungUp,             // the other side has gone: adapter unplugged, pty master closed
    kAborted,            // Close() came while the call was under way
    kClosed,             // the line was closed before the call
    kTooManyLines,       // more lines than the system can wait on at once
};

struct Status {
    Error error = Error::kNone;
    int sysErrno = 0;  // the system's error number behind the code; 0 when it reported none
    bool ok() const { return error == Error::kNone; }
};

// The text of a code, in lower case without a full stop ("held by another program").
const char* ErrorText(Error error);
// The text of a status, with the system's own words for its errno when it has one.
std::string StatusText(const Status& status);

// The code a failed system call stands for; its errno goes with it.
Status StatusFromErrno(int errnoValue);

}  // namespace serial_line

#endif

// SPDX-License-Identifier: MIT
#include "platform/serial_line/status.h"

#include <cerrno>

#include "platform/serial_line/src/system_error.h"

namespace serial_line {
namespace {

// Turns error codes into text and errno values into codes, each by a linear search of a constant
// table. StatusFromErrno keeps the original number beside the code, and StatusText later uses it
// to add the system's own words. A value that a table lacks gets a fallback, so every lookup
// returns something usable.
struct ErrorEntry {
    Error error;
    const char* text;
};

constexpr ErrorEntry kErrorTexts[] = {
    {Error::kNone, "no error"},
    {Error::kNotFound, "no such device"},
    {Error::kBusy, "held by another program"},
    {Error::kNoPermission, "permission denied"},
    {Error::kNotATerminal, "not a serial device"},
    {Error::kIo, "input/output error"},
    {Error::kBadArgument, "invalid request"},
    {Error::kUnsupportedFormat, "line format not supported by the device"},
    {Error::kNoModemLines, "the device has no modem control lines"},
    {Error::kTimedOut, "timed out"},
    {Error::kWoken, "woken"},
    {Error::kHungUp, "the line hung up"},
    {Error::kAborted, "the line was closed during the call"},
    {Error::kClosed, "the line is closed"},
    {Error::kTooManyLines, "more lines than one wait can hold"},
};

struct ErrnoEntry {
    int errnoValue;
    Error error;
};

// flock reports a held device as EWOULDBLOCK, the terminal's exclusive flag as EBUSY.
constexpr ErrnoEntry kErrnoCodes[] = {
    {ENOENT, Error::kNotFound},    {ENODEV, Error::kNotFound},     {ENXIO, Error::kNotFound},
    {ENOTDIR, Error::kNotFound},   {EACCES, Error::kNoPermission}, {EPERM, Error::kNoPermission},
    {EBUSY, Error::kBusy},         {EWOULDBLOCK, Error::kBusy},    {ENOTTY, Error::kNotATerminal},
    {EINVAL, Error::kBadArgument},
};

}  // namespace

const char* ErrorText(Error error) {
    for (const ErrorEntry& entry : kErrorTexts) {
        if (entry.error == error)
            return entry.text;
    }
    // Reached only by a value without a table row, so a new Error needs a row above to get its own
    // text.
    return "unknown error";
}

std::string StatusText(const Status& status) {
    std::string text = ErrorText(status.error);
    // A kBusy status with number 0 gives just "held by another program"; with a nonzero number the
    // system's text follows in parentheses.
    if (status.sysErrno != 0 && status.error != Error::kNone) {
        text += " (";
        text += SystemErrorText(status.sysErrno);
        text += ")";
    }
    return text;
}

Status StatusFromErrno(int errnoValue) {
    for (const ErrnoEntry& entry : kErrnoCodes) {
        if (entry.errnoValue == errnoValue)
            return Status{entry.error, errnoValue};
    }
    // Unlisted numbers, EIO among them, become kIo, and the number kept here is what still tells
    // them apart.
    return Status{Error::kIo, errnoValue};
}

}  // namespace serial_line

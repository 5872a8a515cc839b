// SPDX-License-Identifier: MIT
#include "platform/serial_line/src/errors_windows.h"

#include <string>

#include "platform/serial_line/src/system_error.h"
#include "platform/windows/wide_text.h"

namespace serial_line {
namespace {

// ERROR_NO_SUCH_DEVICE, a code mingw-w64's headers do not name.
constexpr DWORD kNoSuchDevice = 433;

struct WinErrorEntry {
    DWORD code;
    Error error;
};

// Windows refuses a second opener of a COM port with ERROR_ACCESS_DENIED: COM ports carry no
// permissions of their own, so that is the port being in use.
constexpr WinErrorEntry kWinErrorCodes[] = {
    {ERROR_FILE_NOT_FOUND, Error::kNotFound},
    {ERROR_PATH_NOT_FOUND, Error::kNotFound},
    {ERROR_INVALID_NAME, Error::kNotFound},
    {ERROR_BAD_PATHNAME, Error::kNotFound},
    {ERROR_DEV_NOT_EXIST, Error::kNotFound},
    {kNoSuchDevice, Error::kNotFound},
    {ERROR_ACCESS_DENIED, Error::kBusy},
    {ERROR_SHARING_VIOLATION, Error::kBusy},
    {ERROR_BUSY, Error::kBusy},
    {ERROR_INVALID_PARAMETER, Error::kBadArgument},
    {ERROR_INVALID_FUNCTION, Error::kNotATerminal},
};

// An unplugged adapter's driver fails what comes next with one of the first five, and cancels
// the requests under way; Wine reports a pseudo-terminal whose other side closed with the
// last two.
constexpr DWORD kDeviceGoneCodes[] = {
    ERROR_BAD_COMMAND, ERROR_GEN_FAILURE,   ERROR_DEVICE_REMOVED,    ERROR_DEVICE_NOT_CONNECTED,
    kNoSuchDevice,     ERROR_ACCESS_DENIED, ERROR_OPERATION_ABORTED, ERROR_DEV_NOT_EXIST,
    ERROR_BROKEN_PIPE, ERROR_NOT_READY,
};

// The system's message in English where Windows has it, else in the user's language.
std::wstring SystemMessage(DWORD code) {
    constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    wchar_t text[512];
    for (DWORD language : {DWORD(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), DWORD(0)}) {
        const DWORD length = FormatMessageW(kFlags, nullptr, code, language, text, 512, nullptr);
        if (length > 0)
            return std::wstring(text, length);
    }
    return L"";
}

}  // namespace

Status StatusFromWinError(DWORD code) {
    for (const WinErrorEntry& entry : kWinErrorCodes) {
        if (entry.code == code)
            return Status{entry.error, static_cast<int>(code)};
    }
    return Status{Error::kIo, static_cast<int>(code)};
}

bool MeansDeviceGone(DWORD code) {
    for (DWORD gone : kDeviceGoneCodes) {
        if (gone == code)
            return true;
    }
    return false;
}

Status StatusFromIoError(DWORD code) {
    if (MeansDeviceGone(code))
        return Status{Error::kHungUp, static_cast<int>(code)};
    return StatusFromWinError(code);
}

// Windows ends its messages with a full stop and a line break; the line's texts have neither.
std::string SystemErrorText(int code) {
    std::string text = windows_text::Narrow(SystemMessage(static_cast<DWORD>(code)));
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace serial_line

// SPDX-License-Identifier: MIT
// Taking a COM port for one line and giving it back as it was.
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <mutex>

#include "platform/serial_line/src/errors_windows.h"
#include "platform/serial_line/src/line_windows.h"
#include "platform/windows/file_calls.h"
#include "platform/windows/wide_text.h"

namespace serial_line {
namespace {

constexpr std::size_t kReceiveBytes = 4096;
constexpr DWORD kDriverQueueBytes = 4096;

// A bare device name ("COM12", "CNCA0") is opened in the device namespace, where every COM
// number opens (plain "COM10" and up do not); a path is opened as it is, at any length.
std::wstring DevicePath(const std::string& path) {
    if (path.find_first_of("\\/:") != std::string::npos)
        return windows_text::WidePath(path);
    return windows_text::Widen("\\\\.\\" + path);
}

DWORD AccessRights(Access access) {
    switch (access) {
        case Access::kRead:
            return GENERIC_READ;
        case Access::kWrite:
            return GENERIC_WRITE;
        case Access::kReadWrite:
            break;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

// A second line needs a byte's time at the rate, at least: 12 bits covers start, parity and two
// stop bits.
constexpr std::uint64_t kMostBitsPerByte = 12;
constexpr std::uint64_t kMostDrainMs = 5000;

}  // namespace

std::unique_ptr<Line> Line::Open(const std::string& path, Status* status, Access access) {
    return ComLine::OpenPort(path, status, access);
}

// Share mode 0 makes the open exclusive: Windows turns every other opener away while we hold
// the port, and fails ours when another program holds it.
std::unique_ptr<Line> ComLine::OpenPort(const std::string& path, Status* status, Access access) {
    const std::wstring name = DevicePath(path);
    HANDLE handle = CreateFileW(name.c_str(), AccessRights(access), 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *status = StatusFromWinError(GetLastError());
        return nullptr;
    }
    std::unique_ptr<ComLine> line(new ComLine(handle, access));
    *status = line->Take();
    if (!status->ok())
        return nullptr;  // the destructor undoes what the open did
    return line;
}

ComLine::ComLine(HANDLE handle, Access access)
    : handle_(handle),
      access_(access),
      closeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      received_(kReceiveBytes) {
    readIo_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    queuedIo_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeIo_.hEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // no write under way yet
}

// A handle that takes no comm state is no serial port (a file, NUL, a printer). Input that
// arrived before the open belongs to nobody.
Status ComLine::Take() {
    if (!closeEvent_ || !wakeEvent_ || !readIo_.hEvent || !queuedIo_.hEvent || !writeIo_.hEvent)
        return StatusFromWinError(GetLastError());
    if (!SaveComSettings(handle_, &saved_))
        return Status{Error::kNotATerminal, static_cast<int>(GetLastError())};
    savedValid_ = true;
    SetupComm(handle_, kDriverQueueBytes, kDriverQueueBytes);  // a wish: drivers may keep theirs
    if (!MakeRaw(handle_, levels_) || !SetLineTimeouts(handle_))
        return StatusFromWinError(GetLastError());
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    if (access_ == Access::kWrite)
        return Status{};
    std::lock_guard<std::mutex> lock(readMutex_);
    return StartRead();
}

ComLine::~ComLine() {
    Close();
    for (HANDLE event :
         {closeEvent_, wakeEvent_, readIo_.hEvent, queuedIo_.hEvent, writeIo_.hEvent}) {
        if (event)
            CloseHandle(event);
    }
}

// A second Close, on any thread, also returns only once the port has been released.
Status ComLine::Close() {
    if (!closing_.exchange(true, std::memory_order_acq_rel) && closeEvent_)
        SetEvent(closeEvent_);
    std::unique_lock<std::shared_mutex> lock(handleGuard_);
    Release();
    return Status{};
}

// Called with the guard held exclusively, so no call is inside the port.
void ComLine::Release() {
    if (handle_ == INVALID_HANDLE_VALUE)
        return;
    CancelRead();
    LetOutputLeave();
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
    if (savedValid_)
        RestoreComSettings(handle_, saved_);
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

// The session's last bytes (often a frame written just before the close) leave at our rate
// before the old settings come back: twice their line time and 50 ms more, at most 5 s; what
// is left then is dropped, so that a close never hangs.
void ComLine::LetOutputLeave() {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    COMSTAT state{};
    DWORD errors = 0;
    if (!GetCommState(handle_, &dcb) || dcb.BaudRate == 0 ||
        !ClearCommError(handle_, &errors, &state)) {
        CancelWrite();
        return;
    }
    const std::uint64_t queued = std::max<std::uint64_t>(
        state.cbOutQue, writeUnderWay_ ? static_cast<std::uint64_t>(sending_.size()) : 0);
    const std::uint64_t lineMs = queued * kMostBitsPerByte * 1000 / dcb.BaudRate;
    const Deadline deadline = Deadline::AfterMs(std::min(2 * lineMs + 50, kMostDrainMs));
    std::size_t unsent = 0;
    if (!WaitForWrite(deadline, false, &unsent).ok() || !Drain(deadline, false).ok())
        PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
}

}  // namespace serial_line

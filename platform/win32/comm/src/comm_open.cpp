// SPDX-License-Identifier: MIT
// CreateFileA for COM ports: find the device and open it as a serial line, which takes it for
// us alone and makes it raw before any byte can cross it. Any other name is the kernel's file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/com_names/com_names.h"
#include "platform/win32/comm/src/comm_errors.h"
#include "platform/win32/comm/src/comm_names.h"
#include "platform/win32/comm/src/comm_port.h"
#include "platform/win32/api/commapi.h"
#include "platform/win32/kernel/disk_files.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

serial_line::Access AccessFor(DWORD access) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (reads && writes)
        return serial_line::Access::kReadWrite;
    return writes ? serial_line::Access::kWrite : serial_line::Access::kRead;
}

int OpenModeFor(DWORD access) {
    switch (AccessFor(access)) {
        case serial_line::Access::kRead:
            return O_RDONLY;
        case serial_line::Access::kWrite:
            return O_WRONLY;
        case serial_line::Access::kReadWrite:
            break;
    }
    return O_RDWR;
}

// A device that is not a terminal is held as a terminal would be (flock'ed, so a second handle
// is refused) and takes no comm call. -1 with the error as the last error.
int OpenOtherDevice(const std::string& path, DWORD access) {
    int fd;
    do {
        fd = open(path.c_str(), OpenModeFor(access) | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    SetLastError(ErrorFromStatus(serial_line::StatusFromErrno(errno)));
    if (fd >= 0)
        close(fd);
    return -1;
}

// Share mode 0, as the program asks for, is the only mode here: the line takes the device for
// this handle alone.
HANDLE OpenPort(const std::string& path, DWORD access, bool overlapped) {
    serial_line::Status status;
    auto line = serial_line::Line::Open(path, &status, AccessFor(access));
    if (line)
        return RegisterKernelObject(std::make_shared<ComPort>(std::move(line), -1, overlapped));
    if (status.error != serial_line::Error::kNotATerminal) {
        SetLastError(ErrorFromStatus(status));
        return INVALID_HANDLE_VALUE;
    }
    const int fd = OpenOtherDevice(path, access);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    return RegisterKernelObject(std::make_shared<ComPort>(nullptr, fd, overlapped));
}

bool ValidOpenRequest(DWORD access, DWORD creation, HANDLE templateFile) {
    return (access & (GENERIC_READ | GENERIC_WRITE)) != 0 && creation == OPEN_EXISTING &&
           templateFile == nullptr;
}

// Every open here is exclusive: share modes, security and attributes other than
// FILE_FLAG_OVERLAPPED are not.
void TraceUnsupportedOpen(DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                          DWORD flags) {
    if (share != 0)
        TraceFixme("CreateFileA", "share mode " + TraceHex(share, 2) +
                                      " is not supported, opening for this handle alone");
    if (security != nullptr)
        TraceFixme("CreateFileA", "security attributes are not supported, ignoring them");
    if (creation != OPEN_EXISTING)
        TraceFixme("CreateFileA",
                   "creation " + std::to_string(creation) + " is not supported, failing");
    if (DWORD unsupported =
            flags & ~static_cast<DWORD>(FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL))
        TraceFixme("CreateFileA", "flags " + TraceHex(unsupported, 8) + " are not supported");
}

}  // namespace
}  // namespace win32

// A name that is no COM port is a file of the disk, the kernel's.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD creation, DWORD flags, HANDLE templateFile) {
    const int portNumber = name != nullptr ? com_names::ParseComDeviceName(name) : 0;
    if (portNumber == 0)
        return win32::OpenDiskFile(name, access, share, creation, flags);
    win32::TraceUnsupportedOpen(share, security, creation, flags);
    if (!win32::ValidOpenRequest(access, creation, templateFile)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return win32::OpenPort(win32::ComPortDevicePath(portNumber), access,
                           (flags & FILE_FLAG_OVERLAPPED) != 0);
}

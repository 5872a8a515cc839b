// SPDX-License-Identifier: MIT
// The log on Windows: a file handle opened by CreateFileW, which takes a path of any length, then
// the C library's descriptor on it: _O_APPEND, _write(), _commit() (FlushFileBuffers), in
// binary, so that a line ends in LF as on Linux.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "cli/LogFile.h"
#include "platform/windows/file_calls.h"

namespace cli {
namespace {

// Others may read and append to the log meanwhile; the handle is not inherited.
HANDLE OpenHandle(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int OpenForAppending(const std::string& path) {
    const std::wstring wide = windows_text::WidePath(path);
    HANDLE handle = OpenHandle(wide, GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        handle = OpenHandle(wide, GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = windows_text::ErrnoOfFileError(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND);
    if (fd < 0)
        CloseHandle(handle);
    return fd;
}

bool IsRegularFile(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFREG);
}

bool ReadLastByte(int fd, char* byte) {
    const __int64 end = _lseeki64(fd, 0, SEEK_END);
    return end > 0 && _lseeki64(fd, end - 1, SEEK_SET) == end - 1 && _read(fd, byte, 1) == 1;
}

long WriteSome(int fd, const char* data, size_t count) {
    return _write(fd, data, static_cast<unsigned>(count));
}

bool SaveToDisk(int fd) {
    return _commit(fd) == 0;
}

void SaveFolderEntry(const std::string&) {}

void CloseFile(int fd) {
    _close(fd);
}

}  // namespace cli

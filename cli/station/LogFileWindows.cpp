// SPDX-License-Identifier: MIT
// The log on Windows files, through the C library's descriptors: _O_APPEND, _write(), _commit()
// (FlushFileBuffers), in binary, so that a line ends in LF as on Linux. The manifest makes the path
// UTF-8 for _open.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "cli/station/LogFile.h"

namespace cli {
namespace {

constexpr int kFlags = _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT;

}  // namespace

int OpenForAppending(const std::string& path) {
    int fd = _open(path.c_str(), _O_RDWR | kFlags, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EACCES)
        fd = _open(path.c_str(), _O_WRONLY | kFlags, _S_IREAD | _S_IWRITE);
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

// SPDX-License-Identifier: MIT
// The log on Windows: a file handle opened by CreateFileW, which takes a path of any length, then
// the C library's descriptor on it: _O_APPEND, _write(), _commit() (FlushFileBuffers), in
// binary, so that a line ends in LF as on Linux; a file known by its volume's serial number and
// its file index.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdint>

#include "cli/station/LogFile.h"
#include "platform/windows/file_calls.h"

namespace cli {
namespace {

// Others may read and append to the log meanwhile; the handle is not inherited.
HANDLE OpenHandle(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "\\.\COM3", "\\?\pipe\x": the device namespace, where a path names no file. "\\?\C:\..."
// and "\\?\UNC\..." are files by their long names.
bool InDeviceNamespace(const std::string& path) {
    if (path.compare(0, 4, "\\\\.\\") == 0)
        return true;
    if (path.compare(0, 4, "\\\\?\\") != 0)
        return false;
    const std::string rest = path.substr(4);
    const bool drive = rest.size() >= 3 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                       rest[1] == ':' && rest[2] == '\\';
    return !drive && Upper(rest.substr(0, 4)) != "UNC\\";
}

// NUL, CON, COM1, LPT1 and the others name a device in every folder, with any extension.
bool IsDeviceName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\/:") + 1);
    name = Upper(name.substr(0, name.find('.')));
    name.erase(name.find_last_not_of(' ') + 1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (name == device)
            return true;
    }
    return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) &&
           name[3] >= '0' && name[3] <= '9';
}

bool IdentityOfHandle(HANDLE handle, FileIdentity* identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info))
        return false;
    identity->volume = info.dwVolumeSerialNumber;
    identity->index = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    return true;
}

}  // namespace

std::string WhyNotARegularFile(const std::string& path) {
    if (InDeviceNamespace(path) || IsDeviceName(path))
        return "a device";
    const DWORD attributes = GetFileAttributesW(windows_text::WidePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "a directory";
    return "";
}

bool IdentityOfFile(int fd, FileIdentity* identity) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return GetFileType(handle) == FILE_TYPE_DISK && IdentityOfHandle(handle, identity);
}

// Opened for no access at all, which reads and moves nothing, and shared every way.
bool IdentityOfPath(const std::string& path, FileIdentity* identity) {
    const HANDLE handle = CreateFileW(windows_text::WidePath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileType(handle) == FILE_TYPE_DISK && IdentityOfHandle(handle, identity);
    CloseHandle(handle);
    return known;
}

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
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
}

bool ReadLastByte(int fd, char* byte) {
    const __int64 end = _lseeki64(fd, 0, SEEK_END);
    return end > 0 && _lseeki64(fd, end - 1, SEEK_SET) == end - 1 && _read(fd, byte, 1) == 1;
}

// Writes go to the end whatever the position (_O_APPEND), so moving it for a read is safe.
long ReadAt(int fd, uint64_t offset, char* data, size_t count) {
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) != static_cast<__int64>(offset))
        return -1;
    return _read(fd, data, static_cast<unsigned>(count));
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

// SPDX-License-Identifier: MIT
#include "platform/windows/file_calls.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "platform/windows/wide_text.h"

namespace windows_text {
namespace {

const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kDevicePrefix[] = L"\\\\.\\";
const wchar_t kSharePrefix[] = L"\\\\";

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// "C:\dir\..\file" as "C:\file", relative paths against the current folder; empty when the
// system cannot say.
std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return full;
}

struct FileErrorEntry {
    DWORD error;
    int errnoValue;
};

constexpr FileErrorEntry kFileErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
};

}  // namespace

// A short path stays as it was given, so that it means what it always has; only the full form
// can carry the prefix, which turns off the system's own reading of "..", "/" and the like.
std::wstring WidePath(const std::string& utf8) {
    const std::wstring wide = Widen(utf8);
    if (wide.empty() || StartsWith(wide, kLongPrefix) || StartsWith(wide, kDevicePrefix))
        return wide;
    const std::wstring full = FullPath(wide);
    if (StartsWith(full, kDevicePrefix))
        return full;
    if (full.size() < MAX_PATH)
        return wide;
    if (StartsWith(full, kSharePrefix))
        return std::wstring(kLongPrefix) + L"UNC\\" + full.substr(2);
    return kLongPrefix + full;
}

bool IsDevicePath(const std::wstring& path) {
    return StartsWith(path, kDevicePrefix);
}

int ErrnoOfFileError(unsigned long error) {
    for (const FileErrorEntry& entry : kFileErrors) {
        if (entry.error == error)
            return entry.errnoValue;
    }
    return EIO;
}

}  // namespace windows_text

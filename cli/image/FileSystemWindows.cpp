// SPDX-License-Identifier: MIT
// The C library's stat() and its streams stop at MAX_PATH (260 characters) on Windows: the W
// calls below take the path in the form that has no such limit.
#include <windows.h>

#include <cerrno>

#include "cli/image/FileSystem.h"
#include "platform/windows/file_calls.h"

namespace cli {
namespace {

constexpr DWORD kChunkBytes = 64 * 1024;

bool Failed() {
    errno = windows_text::ErrnoOfFileError(GetLastError());
    return false;
}

}  // namespace

bool LookUpFile(const std::string& path, FileFacts* facts) {
    const std::wstring wide = windows_text::WidePath(path);
    if (windows_text::IsDevicePath(wide)) {
        *facts = FileFacts{};  // NUL, COM3 and their kin: nothing to ask them
        return true;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return Failed();
    constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
    facts->regular = (data.dwFileAttributes & kNotAFile) == 0;
    facts->size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// Others may go on reading and writing the file meanwhile, as they may with the C library's.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* content) {
    HANDLE file = CreateFileW(windows_text::WidePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Failed();
    content->clear();
    bool read = true;
    for (DWORD got = kChunkBytes; got > 0 && read;) {
        const std::size_t start = content->size();
        content->resize(start + kChunkBytes);
        read = ReadFile(file, content->data() + start, kChunkBytes, &got, nullptr) != FALSE;
        content->resize(start + (read ? got : 0));
    }
    if (!read)
        Failed();
    CloseHandle(file);
    return read;
}

}  // namespace cli

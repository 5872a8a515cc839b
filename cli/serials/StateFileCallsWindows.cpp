// SPDX-License-Identifier: MIT
// The state on Windows files: the lock file held open with share mode 0, the new file written
// and flushed (FlushFileBuffers), then moved over the old one with MoveFileExW, which writes
// the move through to the disk before it returns.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "cli/serials/StateFileCalls.h"
#include "platform/windows/file_calls.h"

namespace cli {
namespace {

std::string Failure(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": " +
           std::strerror(windows_text::ErrnoOfFileError(GetLastError()));
}

bool WriteAll(HANDLE file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(text.size() - done);
        if (!WriteFile(file, text.data() + done, count, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

StateLock TakeStateLock(const std::string& path, bool* busy, std::string* error) {
    const HANDLE lock =
        CreateFileW(windows_text::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    *busy = lock == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION;
    if (lock == INVALID_HANDLE_VALUE) {
        *error = Failure("lock", path);
        return -1;
    }
    return reinterpret_cast<StateLock>(lock);
}

void ReleaseStateLock(StateLock lock) {
    if (lock != -1)
        CloseHandle(reinterpret_cast<HANDLE>(lock));
}

bool ReadStateFile(const std::string& path, std::string* text, bool* missing, std::string* error) {
    const HANDLE file =
        CreateFileW(windows_text::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    *missing = file == INVALID_HANDLE_VALUE && (GetLastError() == ERROR_FILE_NOT_FOUND);
    if (file == INVALID_HANDLE_VALUE) {
        *error = Failure("read", path);
        return false;
    }
    char chunk[4096];
    DWORD got = 0;
    bool read = true;
    while ((read = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got > 0)
        text->append(chunk, got);
    if (!read)
        *error = Failure("read", path);
    CloseHandle(file);
    return read;
}

bool ReplaceStateFile(const std::string& path, const std::string& text, std::string* error) {
    const std::string fresh = path + ".new";
    const std::wstring freshWide = windows_text::WidePath(fresh);
    const HANDLE file = CreateFileW(freshWide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = Failure("write", fresh);
        return false;
    }
    const bool written = WriteAll(file, text) && FlushFileBuffers(file);
    if (!written)
        *error = Failure("write", fresh);
    CloseHandle(file);
    if (!written) {
        DeleteFileW(freshWide.c_str());
        return false;
    }
    if (!MoveFileExW(freshWide.c_str(), windows_text::WidePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *error = Failure("rename " + fresh + " over", path);
        DeleteFileW(freshWide.c_str());
        return false;
    }
    return true;
}

}  // namespace cli

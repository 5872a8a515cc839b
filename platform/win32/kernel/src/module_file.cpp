// SPDX-License-Identifier: MIT
// The executable's path, as the kernel knows it.
#include <filesystem>
#include <string>

#include "platform/win32/api/winbase.h"
#include "platform/win32/trace/trace.h"

// Reads the /proc/self/exe link for the running program's path and copies it into the caller's
// buffer, cut to fit and ended with a zero.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    std::error_code error;
    const std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (module != nullptr)
        win32::TraceFixme("GetModuleFileNameA",
                          "a module other than the program's is not supported");
    if (module != nullptr || size == 0 || error) {
        SetLastError(error ? ERROR_GEN_FAILURE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One byte is kept for the zero: with size 4, "/bin/a" is stored as "/bi" and the call returns
    // 4.
    const DWORD copied = static_cast<DWORD>(path.copy(fileName, size - 1));
    fileName[copied] = '\0';
    if (path.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return copied;
}

// SPDX-License-Identifier: MIT
// What the W file calls of the plain C++ layers share: the path in the form they take at any
// length, and their errors as the C library's errno, so that a refusal reads as on Linux.
#ifndef KORVANE_PLATFORM_WINDOWS_FILE_CALLS_H
#define KORVANE_PLATFORM_WINDOWS_FILE_CALLS_H

#include <string>

namespace windows_text {

// The UTF-8 path for CreateFileW and its kin. A path whose full form reaches MAX_PATH becomes
// that full form with the \\?\ prefix (\\?\UNC\ for a share), which every Windows 10 takes,
// whether long paths are enabled in the registry or not; a device name ("NUL", "COM3") its
// \\.\ form; any other path is only widened.
std::wstring WidePath(const std::string& utf8);

// Whether a path WidePath gave names a device (\\.\NUL), not a file on a disk.
bool IsDevicePath(const std::wstring& path);

// The errno that a Win32 error of a file call stands for; EIO for any the C library has none
// for.
int ErrnoOfFileError(unsigned long error);

}  // namespace windows_text

#endif

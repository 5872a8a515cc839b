// SPDX-License-Identifier: MIT
// The version record, over one record's bytes. Internal.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_VERSION_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_VERSION_H

#include <cstddef>

#include "platform/win32/resources/resources.h"

namespace win32 {

// VS_VERSIONINFO: the fixed part, the strings of the first string table, the translations.
bool ParseVersionInfo(const BYTE* data, std::size_t size, VersionInfo& out);

}  // namespace win32

#endif

// SPDX-License-Identifier: MIT
// String-table bundles and accelerator tables, over one record's bytes. Internal.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_TABLES_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_TABLES_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"

namespace win32 {

// Entry `index` (0 to 15) of a string-table bundle: 16 strings, each a length and UTF-16 units.
bool ParseStringBundleEntry(const BYTE* data, std::size_t size, unsigned index,
                            std::u16string& out);

// 8-byte entries up to and including the one flagged as the last.
bool ParseAcceleratorTable(const BYTE* data, std::size_t size, std::vector<AcceleratorEntry>& out);

}  // namespace win32

#endif

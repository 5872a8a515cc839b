// SPDX-License-Identifier: MIT
// The record list of a compiled resource file (.res): finding one resource by type and number.
// Internal.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_RECORDS_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_RECORDS_H

#include <cstddef>

#include "platform/win32/resources/src/resfile_bytes.h"
#include "platform/win32/api/windef.h"

namespace win32 {

// Resource types by their numbers in the file.
enum ResourceTypeNumber : WORD {
    RES_TYPE_ICON = 3,
    RES_TYPE_DIALOG = 5,
    RES_TYPE_STRING = 6,
    RES_TYPE_ACCELERATOR = 9,
    RES_TYPE_GROUP_ICON = 14,
    RES_TYPE_VERSION = 16,
};

struct ResourceRecord {
    NameOrOrdinal type;
    NameOrOrdinal name;
    WORD language = 0;
    const BYTE* data = nullptr;
    std::size_t size = 0;
};

// Finds the first record of the given type with the given number. A name of -1 takes the first
// record of that type, whatever its name. The whole list is checked first: a file that is
// truncated or whose records do not add up yields false, never a partial answer.
bool FindResourceRecord(const BYTE* file, std::size_t size, WORD type, int name,
                        ResourceRecord& out);

constexpr int ANY_RESOURCE_NAME = -1;

}  // namespace win32

#endif

// SPDX-License-Identifier: MIT
// Icon groups, and the .ico file made of a group and its images. Internal.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_ICONS_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_ICONS_H

#include <cstddef>
#include <vector>

#include "platform/win32/resources/resources.h"

namespace win32 {

// One image of an icon group, as the group directory lists it (GRPICONDIRENTRY).
struct GroupIconEntry {
    BYTE width = 0;  // 0 means 256
    BYTE height = 0;
    BYTE colorCount = 0;
    BYTE reserved = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD bytesInRes = 0;
    WORD iconId = 0;  // the RT_ICON record holding the image
};

// A group icon directory (GRPICONDIR and its entries).
bool ParseIconGroup(const BYTE* data, std::size_t size, std::vector<GroupIconEntry>& out);

// The group as a .ico file: ICONDIR, one ICONDIRENTRY per image, then the images, taken from
// the RT_ICON records of the same resource file. False if an image is missing.
bool BuildIconFile(const BYTE* file, std::size_t size, const std::vector<GroupIconEntry>& group,
                   std::vector<BYTE>& out);

}  // namespace win32

#endif

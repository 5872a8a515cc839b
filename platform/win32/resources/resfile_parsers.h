// Parsers of the resource data formats the program uses, each over one record's bytes.
// Internal: ResourceModule finds the records and hands their data here.
#ifndef KORVANE_PLATFORM_WIN32_RESFILE_PARSERS_H
#define KORVANE_PLATFORM_WIN32_RESFILE_PARSERS_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"

namespace win32 {

// An extended dialog template (dlgVer 1, signature 0xFFFF) and its items.
bool ParseDialogTemplate(const BYTE* data, std::size_t size, DialogTemplate& out);

// Entry `index` (0 to 15) of a string-table bundle: 16 strings, each a length and UTF-16 units.
bool ParseStringBundleEntry(const BYTE* data, std::size_t size, unsigned index,
                            std::u16string& out);

// 8-byte entries up to and including the one flagged as the last.
bool ParseAcceleratorTable(const BYTE* data, std::size_t size, std::vector<AcceleratorEntry>& out);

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

// VS_VERSIONINFO: the fixed part, the strings of the first string table, the translations.
bool ParseVersionInfo(const BYTE* data, std::size_t size, VersionInfo& out);

}  // namespace win32

#endif

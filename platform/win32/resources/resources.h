// SPDX-License-Identifier: MIT
// The program's resources: a compiled resource file (.res) embedded in the executable, and the
// records read from it. The window layer builds dialogs from these templates.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_RESOURCES_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_RESOURCES_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/api/windef.h"

namespace win32 {

// Predefined control classes of a dialog item, by their atom in the template.
enum ControlAtom : WORD {
    ATOM_NONE = 0,  // the class is given by name (className)
    ATOM_BUTTON = 0x0080,
    ATOM_EDIT = 0x0081,
    ATOM_STATIC = 0x0082,
    ATOM_LISTBOX = 0x0083,
    ATOM_SCROLLBAR = 0x0084,
    ATOM_COMBOBOX = 0x0085,
};

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int id = 0;                        // -1 for IDC_STATIC
    WORD classAtom = ATOM_NONE;
    std::string className;  // UTF-8, when classAtom is ATOM_NONE; compare without
                            // case, as Windows does (windres stores it upper-case)
    std::string text;       // UTF-8 title
    WORD textOrdinal = 0;   // nonzero when the title is a resource number (icons)
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string title;                 // UTF-8
    WORD pointSize = 0;
    WORD weight = 0;
    bool italic = false;
    BYTE charset = 0;
    std::string faceName;
    WORD language = 0;                      // of the resource record
    std::vector<DialogItemTemplate> items;  // in template order
};

struct AcceleratorEntry {
    BYTE fVirt = 0;  // FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL, FALT
    WORD key = 0;
    WORD cmd = 0;
};

struct IconImageInfo {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    WORD iconId = 0;  // the RT_ICON resource holding the image
};

struct VersionInfo {
    WORD fileVersion[4] = {};
    WORD productVersion[4] = {};
    WORD language = 0;
    WORD codePage = 0;
    std::vector<std::pair<std::string, std::string>> strings;  // UTF-8 name and value
    std::vector<std::pair<WORD, WORD>> translations;           // VarFileInfo: language, code page
};

// One module's resources: the raw bytes of a .res file, read in place.
class ResourceModule {
public:
    ResourceModule() = default;
    ResourceModule(const void* data, std::size_t size)
        : m_pData(static_cast<const BYTE*>(data)), m_nSize(size) {}

    bool LoadDialog(int id, DialogTemplate& out) const;
    bool LoadString(UINT id, std::string& out) const;  // UTF-8; false when absent
    bool LoadAccelerators(int id, std::vector<AcceleratorEntry>& out) const;
    bool LoadIconGroup(int id, std::vector<IconImageInfo>& out) const;
    // The icon group as the bytes of a .ico file (header, directory, images), for image readers.
    bool LoadIconFile(int id, std::vector<BYTE>& out) const;
    bool LoadVersion(VersionInfo& out) const;

private:
    const BYTE* m_pData = nullptr;
    std::size_t m_nSize = 0;
};

// The program's module: its resources. The program names them once at start-up, before its
// first window.
void SetResourceModule(const ResourceModule& module);
const ResourceModule& CurrentResourceModule();
// The program's own resources, part of its executable as the resource section is part of a
// Windows image; defined by the program's compiled resource script (res/).
ResourceModule ProgramResources();
HINSTANCE ModuleInstance();

}  // namespace win32

#endif

// SPDX-License-Identifier: MIT
// ResourceModule: finds a record in the embedded .res and hands its data to the parser of its
// format. Pure C++: the window layer turns the results into widgets.
#include "platform/win32/resources/resources.h"

#include "platform/win32/resources/src/resfile_dialog.h"
#include "platform/win32/resources/src/resfile_icons.h"
#include "platform/win32/resources/src/resfile_tables.h"
#include "platform/win32/resources/src/resfile_version.h"
#include "platform/win32/resources/src/resfile_records.h"

namespace win32 {

namespace {

// Each loader runs the same chain: find the record by type and number, parse its bytes, and stop
// at the first step that fails. Records only point into the module's data, so that data must stay
// in place while a loader runs; results are built in locals or by parsers that assign at the end,
// so a failed load leaves `out` unchanged. Nothing is cached, and every call walks the record list
// again.
constexpr unsigned kStringsPerBundle = 16;

}  // namespace

bool ResourceModule::LoadDialog(int id, DialogTemplate& out) const {
    ResourceRecord record;
    DialogTemplate dialog;
    if (!FindResourceRecord(m_pData, m_nSize, RES_TYPE_DIALOG, id, record) ||
        !ParseDialogTemplate(record.data, record.size, dialog)) {
        return false;
    }
    // The language comes from the record's header, so it is added here rather than by the parser,
    // which gets only the data bytes.
    dialog.language = record.language;
    out = std::move(dialog);
    return true;
}

// Strings live in bundles of sixteen: bundle (id / 16) + 1 holds id at place id % 16.
bool ResourceModule::LoadString(UINT id, std::string& out) const {
    ResourceRecord record;
    std::u16string text;
    // Id 35 is in bundle 35 / 16 + 1 = 3 at place 3. The quotient of any 32-bit id fits an int, so
    // the range test can come afterwards.
    int bundle = static_cast<int>(id / kStringsPerBundle + 1);
    // An empty slot in a bundle parses well, so the test for empty text is what makes an unused id
    // count as not found.
    if (id > 0xFFFF || !FindResourceRecord(m_pData, m_nSize, RES_TYPE_STRING, bundle, record) ||
        !ParseStringBundleEntry(record.data, record.size, id % kStringsPerBundle, text) ||
        text.empty()) {
        return false;
    }
    out = Utf16ToUtf8(text);
    return true;
}

bool ResourceModule::LoadAccelerators(int id, std::vector<AcceleratorEntry>& out) const {
    ResourceRecord record;
    return FindResourceRecord(m_pData, m_nSize, RES_TYPE_ACCELERATOR, id, record) &&
           ParseAcceleratorTable(record.data, record.size, out);
}

bool ResourceModule::LoadIconGroup(int id, std::vector<IconImageInfo>& out) const {
    ResourceRecord record;
    std::vector<GroupIconEntry> group;
    std::vector<BYTE> unused;
    // Building the file checks that every image the group names is there.
    if (!FindResourceRecord(m_pData, m_nSize, RES_TYPE_GROUP_ICON, id, record) ||
        !ParseIconGroup(record.data, record.size, group) ||
        !BuildIconFile(m_pData, m_nSize, group, unused)) {
        return false;
    }
    std::vector<IconImageInfo> images;
    for (const GroupIconEntry& entry : group) {
        IconImageInfo image;
        // The directory has one byte per dimension and writes 256 as 0; callers get the real
        // number.
        image.width = entry.width == 0 ? 256 : entry.width;
        image.height = entry.height == 0 ? 256 : entry.height;
        image.bitCount = entry.bitCount;
        image.iconId = entry.iconId;
        images.push_back(image);
    }
    out = std::move(images);
    return true;
}

// Here the entries go into the file unconverted, since .ico entries use the same 0 for 256.
bool ResourceModule::LoadIconFile(int id, std::vector<BYTE>& out) const {
    ResourceRecord record;
    std::vector<GroupIconEntry> group;
    return FindResourceRecord(m_pData, m_nSize, RES_TYPE_GROUP_ICON, id, record) &&
           ParseIconGroup(record.data, record.size, group) &&
           BuildIconFile(m_pData, m_nSize, group, out);
}

// The version record is taken by type alone, so its name in the file does not matter; if there are
// several, the first one wins.
bool ResourceModule::LoadVersion(VersionInfo& out) const {
    ResourceRecord record;
    return FindResourceRecord(m_pData, m_nSize, RES_TYPE_VERSION, ANY_RESOURCE_NAME, record) &&
           ParseVersionInfo(record.data, record.size, out);
}

}  // namespace win32

// SPDX-License-Identifier: MIT
// Icon groups: the directory of a group (RT_GROUP_ICON) and its images (RT_ICON), put back
// together as the bytes of a .ico file for image readers.
#include "platform/win32/resources/src/resfile_bytes.h"
#include "platform/win32/resources/src/resfile_icons.h"
#include "platform/win32/resources/src/resfile_records.h"

namespace win32 {
namespace {

constexpr WORD kIconDirectoryType = 1;  // 2 would be a cursor
constexpr std::size_t kGroupEntryBytes = 14;
constexpr std::size_t kIconDirBytes = 6;
constexpr std::size_t kIconDirEntryBytes = 16;

// The reads run in the directory's byte order and stop at the first failure: four bytes, two
// words, a dword and a word make up kGroupEntryBytes.
bool ReadGroupEntry(ByteReader& reader, GroupIconEntry& entry) {
    return reader.ReadByte(entry.width) && reader.ReadByte(entry.height) &&
           reader.ReadByte(entry.colorCount) && reader.ReadByte(entry.reserved) &&
           reader.ReadWord(entry.planes) && reader.ReadWord(entry.bitCount) &&
           reader.ReadDword(entry.bytesInRes) && reader.ReadWord(entry.iconId);
}

// Low byte first, as .ico files store numbers: 0x0120 goes out as 20 01.
void PutWord(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void PutDword(std::vector<BYTE>& out, DWORD value) {
    PutWord(out, static_cast<WORD>(value & 0xFFFF));
    PutWord(out, static_cast<WORD>(value >> 16));
}

// ICONDIRENTRY: the group entry's fields, with the image's real size and its file offset.
void PutDirectoryEntry(std::vector<BYTE>& out, const GroupIconEntry& entry, DWORD bytes,
                       DWORD offset) {
    out.push_back(entry.width);
    out.push_back(entry.height);
    out.push_back(entry.colorCount);
    out.push_back(0);
    PutWord(out, entry.planes);
    PutWord(out, entry.bitCount);
    PutDword(out, bytes);
    PutDword(out, offset);
}

}  // namespace

bool ParseIconGroup(const BYTE* data, std::size_t size, std::vector<GroupIconEntry>& out) {
    ByteReader reader(data, size);
    WORD reserved = 0, type = 0, count = 0;
    // A count of 2 needs 28 bytes after the 6-byte header. Testing this before the vector is sized
    // keeps the allocation in proportion to the record. Bytes after the last entry are ignored.
    if (!reader.ReadWord(reserved) || !reader.ReadWord(type) || !reader.ReadWord(count) ||
        reserved != 0 || type != kIconDirectoryType || count == 0 ||
        reader.Remaining() < count * kGroupEntryBytes) {
        return false;
    }
    std::vector<GroupIconEntry> entries(count);
    for (GroupIconEntry& entry : entries) {
        if (!ReadGroupEntry(reader, entry))
            return false;
    }
    out = std::move(entries);
    return true;
}

bool BuildIconFile(const BYTE* file, std::size_t size, const std::vector<GroupIconEntry>& group,
                   std::vector<BYTE>& out) {
    // These records point into `file`; image bytes are copied only in the last loop.
    std::vector<ResourceRecord> images(group.size());
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (!FindResourceRecord(file, size, RES_TYPE_ICON, group[i].iconId, images[i]) ||
            images[i].size == 0) {
            return false;
        }
    }
    std::vector<BYTE> bytes;
    PutWord(bytes, 0);
    PutWord(bytes, kIconDirectoryType);
    PutWord(bytes, static_cast<WORD>(group.size()));
    // Images follow the header and all entries: two images of 100 and 200 bytes start at 6 + 32 =
    // 38 and at 138. The last loop must append them in this same order.
    std::size_t offset = kIconDirBytes + kIconDirEntryBytes * group.size();
    for (std::size_t i = 0; i < group.size(); ++i) {
        PutDirectoryEntry(bytes, group[i], static_cast<DWORD>(images[i].size),
                          static_cast<DWORD>(offset));
        offset += images[i].size;
    }
    for (const ResourceRecord& image : images) {
        bytes.insert(bytes.end(), image.data, image.data + image.size);
    }
    out = std::move(bytes);
    return true;
}

}  // namespace win32

// SPDX-License-Identifier: MIT
// The small fixed-layout resources: string-table bundles and accelerator tables.
#include "platform/win32/resources/src/resfile_bytes.h"
#include "platform/win32/resources/src/resfile_tables.h"

namespace win32 {
namespace {

// Decodes a single record by reading forward from its start, as neither format stores an index or
// a total. A string is reached by skipping the ones before it, and an accelerator table ends at
// its flagged entry. Running out of bytes first is a failure, and then the output keeps its old
// value.
constexpr unsigned kStringsPerBundle = 16;
constexpr WORD kLastAccelerator = 0x80;  // set in the flags of a table's final entry

bool ReadAccelerator(ByteReader& reader, AcceleratorEntry& entry, bool& last) {
    WORD flags = 0, key = 0, cmd = 0, padding = 0;
    if (!reader.ReadWord(flags) || !reader.ReadWord(key) || !reader.ReadWord(cmd) ||
        !reader.ReadWord(padding)) {
        return false;
    }
    // The end marker is split from the key's own flags: 0x83 gives fVirt 0x03 and last = true.
    entry.fVirt = static_cast<BYTE>(flags & ~kLastAccelerator);
    entry.key = key;
    entry.cmd = cmd;
    last = (flags & kLastAccelerator) != 0;
    return true;
}

}  // namespace

bool ParseStringBundleEntry(const BYTE* data, std::size_t size, unsigned index,
                            std::u16string& out) {
    // This also bounds the loop below, which has no end condition of its own: i meets index after
    // at most 15 skips.
    if (index >= kStringsPerBundle)
        return false;
    ByteReader reader(data, size);
    for (unsigned i = 0;; ++i) {
        WORD length = 0;
        if (!reader.ReadWord(length))
            return false;
        if (i == index) {
            // The length counts UTF-16 units, so 5 needs 10 bytes. A length of 0 succeeds with an
            // empty string.
            if (reader.Remaining() < std::size_t(length) * 2)
                return false;
            std::u16string text(length, u'\0');
            for (char16_t& unit : text) {
                WORD value = 0;
                if (!reader.ReadWord(value))
                    return false;
                unit = static_cast<char16_t>(value);
            }
            out = std::move(text);
            return true;
        }
        if (!reader.Skip(std::size_t(length) * 2))
            return false;
    }
}

bool ParseAcceleratorTable(const BYTE* data, std::size_t size, std::vector<AcceleratorEntry>& out) {
    ByteReader reader(data, size);
    std::vector<AcceleratorEntry> entries;
    // The body runs at least once, so success means at least one entry.
    for (bool last = false; !last;) {
        AcceleratorEntry entry;
        if (!ReadAccelerator(reader, entry, last))
            return false;  // no final entry: broken
        entries.push_back(entry);
    }
    out = std::move(entries);
    return true;
}

}  // namespace win32

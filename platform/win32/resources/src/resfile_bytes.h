// SPDX-License-Identifier: MIT
// Bounds-checked reading of the little-endian records of a compiled resource file. Internal.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_BYTES_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_BYTES_H

#include <cstddef>
#include <string>

#include "platform/win32/api/windef.h"

namespace win32 {

// UTF-16 to UTF-8; surrogate pairs become one code point, a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& text);

// A resource named either by number (0xFFFF, then the number) or by a UTF-16 string.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string name;  // empty and not an ordinal: no name at all (a single zero WORD)
};

// A cursor over a byte range. Every read checks the range first and, when it would run past
// the end, fails and leaves the cursor and the output unchanged.
class ByteReader {
public:
    ByteReader(const BYTE* data, std::size_t size) : m_pData(data), m_nSize(size) {}

    bool ReadByte(BYTE& out);
    bool ReadWord(WORD& out);
    bool ReadDword(DWORD& out);
    bool ReadShort(int& out);  // a signed 16-bit value (dialog coordinates)
    bool Skip(std::size_t count);
    bool Seek(std::size_t offset);
    // Moves to the next multiple of four from the start; stops at the end of the range.
    void AlignToDword();
    // A zero-terminated UTF-16 string; fails if the terminator lies outside the range.
    bool ReadString(std::u16string& out);
    bool ReadString(std::string& utf8);
    bool ReadNameOrOrdinal(NameOrOrdinal& out);

    std::size_t Offset() const { return m_nOffset; }
    std::size_t Remaining() const { return m_nSize - m_nOffset; }
    const BYTE* Here() const { return m_pData + m_nOffset; }

private:
    const BYTE* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nOffset = 0;
};

}  // namespace win32

#endif

// SPDX-License-Identifier: MIT
// Little-endian reads over a byte range, and the one UTF-16 to UTF-8 conversion.
#include "platform/win32/resources/src/resfile_bytes.h"

namespace win32 {
namespace {

// Turns raw resource bytes into numbers and text. The fixed-size reads compare their width with
// Remaining() before touching memory, and the string and name reads are built on them, going back
// to their starting offset on failure. Text is gathered as UTF-16 and passes through Utf16ToUtf8
// when a caller wants UTF-8.
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Each continuation byte carries six bits: U+4E2D becomes E4 B8 AD. Surrogates must be resolved
// before the call, as they would be encoded here like any other value.
void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        char32_t code = unit;
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Each half gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i keeps the low half from being read again as a lone surrogate.
            code = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            code = kReplacementCharacter;
        }
        AppendUtf8(code, out);
    }
    return out;
}

bool ByteReader::ReadByte(BYTE& out) {
    if (Remaining() < 1)
        return false;
    out = m_pData[m_nOffset++];
    return true;
}

bool ByteReader::ReadWord(WORD& out) {
    if (Remaining() < 2)
        return false;
    out = static_cast<WORD>(m_pData[m_nOffset] | (m_pData[m_nOffset + 1] << 8));
    m_nOffset += 2;
    return true;
}

bool ByteReader::ReadDword(DWORD& out) {
    if (Remaining() < 4)
        return false;
    const BYTE* p = m_pData + m_nOffset;
    // Widened before shifting, because a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    out = DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    m_nOffset += 4;
    return true;
}

bool ByteReader::ReadShort(int& out) {
    WORD raw = 0;
    if (!ReadWord(raw))
        return false;
    // The narrowing restores the sign: 0xFFFF becomes -1, not 65535.
    out = static_cast<std::int16_t>(raw);
    return true;
}

bool ByteReader::Skip(std::size_t count) {
    // Compared with what is left, not added to the offset, so a huge count cannot wrap past the
    // check.
    if (Remaining() < count)
        return false;
    m_nOffset += count;
    return true;
}

bool ByteReader::Seek(std::size_t offset) {
    // The end itself is a valid position. No offset beyond it is accepted, which keeps the
    // subtraction in Remaining() from wrapping.
    if (offset > m_nSize)
        return false;
    m_nOffset = offset;
    return true;
}

void ByteReader::AlignToDword() {
    // Rounds up: 5 becomes 8, and 8 stays 8.
    std::size_t aligned = (m_nOffset + 3) & ~std::size_t(3);
    m_nOffset = aligned < m_nSize ? aligned : m_nSize;
}

bool ByteReader::ReadString(std::u16string& out) {
    std::size_t start = m_nOffset;
    std::u16string text;
    WORD unit = 0;
    while (ReadWord(unit)) {
        if (unit == 0) {
            out = std::move(text);
            return true;
        }
        text += static_cast<char16_t>(unit);
    }
    m_nOffset = start;
    return false;
}

bool ByteReader::ReadString(std::string& utf8) {
    std::u16string text;
    if (!ReadString(text))
        return false;
    utf8 = Utf16ToUtf8(text);
    return true;
}

bool ByteReader::ReadNameOrOrdinal(NameOrOrdinal& out) {
    std::size_t start = m_nOffset;
    WORD first = 0;
    if (!ReadWord(first))
        return false;
    NameOrOrdinal result;
    // 0xFFFF announces a number in the next WORD, and 0 means no name. Anything else is already
    // the name's first character, so the cursor goes back to read it again as part of the string.
    if (first == 0xFFFF) {
        result.isOrdinal = true;
        if (ReadWord(result.ordinal)) {
            out = std::move(result);
            return true;
        }
    } else if (first == 0 || (Seek(start) && ReadString(result.name))) {
        out = std::move(result);
        return true;
    }
    m_nOffset = start;
    return false;
}

}  // namespace win32

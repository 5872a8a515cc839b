// SPDX-License-Identifier: MIT
// Hand-built .res files for the reader's tests: records and the small formats inside them.
#ifndef KORVANE_TESTS_PLATFORM_WIN32_RESOURCES_RES_FIXTURE_H
#define KORVANE_TESTS_PLATFORM_WIN32_RESOURCES_RES_FIXTURE_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/resources/resources.h"
#include "platform/win32/resources/src/resfile_records.h"
#include "res/module.h"

namespace restest {

using Bytes = std::vector<BYTE>;

inline void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

inline void Put32(Bytes& out, unsigned long value) {
    Put16(out, static_cast<unsigned>(value & 0xFFFF));
    Put16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

inline void Poke16(Bytes& bytes, std::size_t at, unsigned value) {
    bytes.at(at) = static_cast<BYTE>(value & 0xFF);
    bytes.at(at + 1) = static_cast<BYTE>((value >> 8) & 0xFF);
}

inline void Poke32(Bytes& bytes, std::size_t at, unsigned long value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

inline void PutString(Bytes& out, const std::u16string& text) {
    for (char16_t unit : text)
        Put16(out, unit);
    Put16(out, 0);
}

inline void PadToDword(Bytes& out) {
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// A .res file: the leading empty record, then records named by number.
class ResBuilder {
public:
    ResBuilder() { Add(0, 0, 0, {}); }

    ResBuilder& Add(WORD type, WORD name, WORD language, const Bytes& data) {
        Put32(m_bytes, data.size());
        Put32(m_bytes, 32);  // header size: two ordinals and the fixed fields
        Put16(m_bytes, 0xFFFF);
        Put16(m_bytes, type);
        Put16(m_bytes, 0xFFFF);
        Put16(m_bytes, name);
        Put32(m_bytes, 0);       // DataVersion
        Put16(m_bytes, 0x1030);  // MemoryFlags
        Put16(m_bytes, language);
        Put32(m_bytes, 0);  // Version
        Put32(m_bytes, 0);  // Characteristics
        m_dataOffsets.push_back(m_bytes.size());
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        m_dataEnd = m_bytes.size();
        PadToDword(m_bytes);
        return *this;
    }

    const Bytes& bytes() const { return m_bytes; }
    // Where the last record's data ends; only padding follows.
    std::size_t dataEnd() const { return m_dataEnd; }
    // Where record `index` (0 is the leading empty record) has its data.
    std::size_t dataOffset(std::size_t index) const { return m_dataOffsets.at(index); }

private:
    Bytes m_bytes;
    std::vector<std::size_t> m_dataOffsets;
    std::size_t m_dataEnd = 0;
};

// A string-table bundle: sixteen counted strings, the absent ones of length 0.
inline Bytes StringBundle(unsigned index, const std::u16string& text) {
    Bytes out;
    for (unsigned i = 0; i < 16; ++i) {
        const std::u16string& entry = i == index ? text : std::u16string();
        Put16(out, static_cast<unsigned>(entry.size()));
        for (char16_t unit : entry)
            Put16(out, unit);
    }
    return out;
}

// An extended dialog template with a font and one push button "OK" (id 1).
inline Bytes OneButtonDialog() {
    Bytes out;
    Put16(out, 1);
    Put16(out, 0xFFFF);
    Put32(out, 0);                                   // helpID
    Put32(out, 0);                                   // exStyle
    Put32(out, WS_POPUP | WS_CAPTION | DS_SETFONT);  // style
    Put16(out, 1);                                   // items
    for (unsigned v : {0u, 0u, 80u, 40u})
        Put16(out, v);  // x, y, cx, cy
    Put16(out, 0);      // no menu
    Put16(out, 0);      // default class
    PutString(out, u"T");
    Put16(out, 9);  // point size, weight, italic and charset
    Put16(out, 400);
    out.push_back(1);
    out.push_back(1);
    PutString(out, u"F");
    PadToDword(out);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
    for (unsigned v : {5u, 6u, 30u, 12u})
        Put16(out, v);
    Put32(out, 1);
    Put16(out, 0xFFFF);
    Put16(out, win32::ATOM_BUTTON);
    PutString(out, u"OK");
    Put16(out, 0);  // no creation data
    return out;
}

inline Bytes OneKeyAccelerators() {
    Bytes out;
    for (unsigned v : {FVIRTKEY | 0x80u, unsigned(VK_F1), 40000u, 0u})
        Put16(out, v);
    return out;
}

// A group of one 16 × 16 image, held by RT_ICON `iconId`.
inline Bytes IconGroup(WORD iconId) {
    Bytes out;
    for (unsigned v : {0u, 1u, 1u})
        Put16(out, v);
    out.insert(out.end(), {16, 16, 16, 0});
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 40);
    Put16(out, iconId);
    return out;
}

// Records of the dialog, string bundle, accelerator table, image and group in SmallModule().
enum SmallRecord : std::size_t {
    SMALL_DIALOG = 1,
    SMALL_STRINGS,
    SMALL_ACCEL,
    SMALL_IMAGE,
    SMALL_GROUP
};

// A .res holding one record of each kind the reader parses except the version.
inline ResBuilder SmallModule() {
    Bytes image(40, 0);
    image[0] = 40;
    ResBuilder builder;
    builder.Add(5, 7, 0x0409, OneButtonDialog())
        .Add(6, 2, 0x0409, StringBundle(3, u"Hi"))  // string 19
        .Add(9, 7, 0x0409, OneKeyAccelerators())
        .Add(3, 1, 0x0409, image)
        .Add(14, 9, 0x0409, IconGroup(1));
    return builder;
}

// The program's compiled .res as the build wrote it (the bytes the program embeds), and one of
// its records.
inline Bytes KorvaneBytes() {
    std::ifstream file(KORVANE_RES_FILE, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The program's .res read once; the records FindKorvaneRecord finds point into it.
inline const Bytes& KorvaneRecordBytes() {
    static const Bytes bytes = KorvaneBytes();
    return bytes;
}

inline bool FindKorvaneRecord(WORD type, int name, win32::ResourceRecord& out) {
    const Bytes& bytes = KorvaneRecordBytes();
    return win32::FindResourceRecord(bytes.data(), bytes.size(), type, name, out);
}

}  // namespace restest

#endif

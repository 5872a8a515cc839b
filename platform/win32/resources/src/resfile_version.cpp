// SPDX-License-Identifier: MIT
// The version resource: a tree of nodes, each wLength (the node with its children, in bytes),
// wValueLength, wType (1 text, 0 binary), a UTF-16 key, DWORD padding, the value, padding and
// the children. The root "VS_VERSION_INFO" holds VS_FIXEDFILEINFO as its value.
#include <algorithm>

#include "platform/win32/resources/src/resfile_bytes.h"
#include "platform/win32/resources/src/resfile_version.h"

namespace win32 {
namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t kFixedInfoBytes = 52;
constexpr WORD kTextValue = 1;

struct VersionNode {
    std::u16string key;
    WORD type = 0;
    std::size_t valueOffset = 0;  // offsets from the start of the resource
    std::size_t valueBytes = 0;
    std::size_t childrenOffset = 0;
    std::size_t end = 0;
};

// Reads the node at `offset` (rounded up to a DWORD); it must end by `limit`.
bool ReadNode(const BYTE* data, std::size_t limit, std::size_t offset, VersionNode& out) {
    ByteReader reader(data, limit);
    WORD length = 0, valueLength = 0;
    VersionNode node;
    if (!reader.Seek(offset))
        return false;
    reader.AlignToDword();
    std::size_t start = reader.Offset();
    if (!reader.ReadWord(length) || !reader.ReadWord(valueLength) || !reader.ReadWord(node.type) ||
        !reader.ReadString(node.key) || length > limit - start) {
        return false;
    }
    node.end = start + length;
    reader.AlignToDword();
    node.valueOffset = reader.Offset();
    if (node.end < node.valueOffset)
        return false;
    std::size_t declared = node.type == kTextValue ? std::size_t(valueLength) * 2 : valueLength;
    // Compilers disagree on whether text lengths count bytes or characters: stay in the node.
    node.valueBytes =
        node.type == kTextValue ? std::min(declared, node.end - node.valueOffset) : declared;
    if (node.valueBytes > node.end - node.valueOffset)
        return false;
    node.childrenOffset = node.valueOffset + node.valueBytes;
    out = std::move(node);
    return true;
}

// Calls visit(child) for each child of `parent`; false if a child is malformed or visit fails.
template <typename Visit>
bool ForEachChild(const BYTE* data, const VersionNode& parent, Visit visit) {
    std::size_t offset = parent.childrenOffset;
    while (((offset + 3) & ~std::size_t(3)) < parent.end) {
        VersionNode child;
        if (!ReadNode(data, parent.end, offset, child) || child.end <= offset)
            return false;
        if (!visit(child))
            return false;
        offset = child.end;
    }
    return true;
}

std::string TextValue(const BYTE* data, const VersionNode& node) {
    ByteReader reader(data + node.valueOffset, node.valueBytes);
    std::u16string text;
    WORD unit = 0;
    while (reader.ReadWord(unit) && unit != 0)
        text += static_cast<char16_t>(unit);
    return Utf16ToUtf8(text);
}

bool ReadFixedInfo(const BYTE* data, const VersionNode& root, VersionInfo& info) {
    ByteReader reader(data + root.valueOffset, root.valueBytes);
    DWORD signature = 0, structVersion = 0, fileMs = 0, fileLs = 0, productMs = 0, productLs = 0;
    if (root.valueBytes < kFixedInfoBytes || !reader.ReadDword(signature) ||
        signature != kFixedInfoSignature || !reader.ReadDword(structVersion) ||
        !reader.ReadDword(fileMs) || !reader.ReadDword(fileLs) || !reader.ReadDword(productMs) ||
        !reader.ReadDword(productLs)) {
        return false;
    }
    const DWORD parts[] = {fileMs, fileLs, productMs, productLs};
    for (int i = 0; i < 4; ++i) {
        WORD* target = i < 2 ? info.fileVersion : info.productVersion;
        target[(i % 2) * 2] = HIWORD(parts[i]);
        target[(i % 2) * 2 + 1] = LOWORD(parts[i]);
    }
    return true;
}

// "080403a8": language 0x0804 and code page 0x03A8 as eight hex digits.
bool ParseTableKey(const std::u16string& key, WORD& language, WORD& codePage) {
    if (key.size() != 8)
        return false;
    DWORD value = 0;
    for (char16_t c : key) {
        int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
        if (digit < 0)
            return false;
        value = (value << 4) | DWORD(digit);
    }
    language = HIWORD(value);
    codePage = LOWORD(value);
    return true;
}

bool ReadStringFileInfo(const BYTE* data, const VersionNode& node, VersionInfo& info) {
    bool first = true;
    return ForEachChild(data, node, [&](const VersionNode& table) {
        if (!first)
            return true;  // the program shows one language: the first table's
        first = false;
        if (!ParseTableKey(table.key, info.language, info.codePage))
            return false;
        return ForEachChild(data, table, [&](const VersionNode& entry) {
            info.strings.emplace_back(Utf16ToUtf8(entry.key), TextValue(data, entry));
            return true;
        });
    });
}

bool ReadVarFileInfo(const BYTE* data, const VersionNode& node, VersionInfo& info) {
    return ForEachChild(data, node, [&](const VersionNode& var) {
        if (var.key != u"Translation")
            return true;
        ByteReader reader(data + var.valueOffset, var.valueBytes);
        WORD language = 0, codePage = 0;
        while (reader.ReadWord(language) && reader.ReadWord(codePage)) {
            info.translations.emplace_back(language, codePage);
        }
        return true;
    });
}

}  // namespace

bool ParseVersionInfo(const BYTE* data, std::size_t size, VersionInfo& out) {
    VersionNode root;
    VersionInfo info;
    if (!ReadNode(data, size, 0, root) || root.key != u"VS_VERSION_INFO" ||
        !ReadFixedInfo(data, root, info)) {
        return false;
    }
    bool ok = ForEachChild(data, root, [&](const VersionNode& child) {
        if (child.key == u"StringFileInfo")
            return ReadStringFileInfo(data, child, info);
        if (child.key == u"VarFileInfo")
            return ReadVarFileInfo(data, child, info);
        return true;  // unknown blocks are skipped
    });
    if (!ok)
        return false;
    if (info.language == 0 && !info.translations.empty()) {
        info.language = info.translations.front().first;
        info.codePage = info.translations.front().second;
    }
    out = std::move(info);
    return true;
}

}  // namespace win32

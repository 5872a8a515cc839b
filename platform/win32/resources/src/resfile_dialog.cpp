// SPDX-License-Identifier: MIT
// The extended dialog template: a header (dlgVer 1, signature 0xFFFF, helpID, exStyle, style,
// item count, position and size, menu, class, title, and the font when DS_SETFONT is set),
// then the items, each starting on a DWORD boundary.
#include <cctype>

#include "platform/win32/resources/src/resfile_bytes.h"
#include "platform/win32/resources/src/resfile_dialog.h"

namespace win32 {
namespace {

// Decodes one dialog template in a single forward pass of a ByteReader. ParseDialogTemplate reads
// the header, which gives the item count and says whether a font follows, then that many items.
// Fields have no fixed offsets, since names and titles vary in length, so each must be read in
// order even when its value is dropped. The helpers may leave half-filled structures on failure;
// the result reaches the caller only once everything has been read.
constexpr WORD kExtendedDialogVersion = 1;
constexpr WORD kExtendedDialogSignature = 0xFFFF;

// Characters above 0x7F are rejected first, since std::tolower is undefined for values outside the
// unsigned char range. Both strings must end together, so "Edit" does not match "EditBox".
bool EqualsIgnoringCase(const std::u16string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (a[i] > 0x7F || std::tolower(a[i]) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// Windows creates "Button", "BUTTON" and atom 0x80 alike; some resource compilers store the
// predefined classes by name, so names are turned into their atoms here.
WORD PredefinedClassAtom(const std::u16string& name) {
    static const struct {
        const char* name;
        WORD atom;
    } kClasses[] = {{"Button", ATOM_BUTTON},       {"Edit", ATOM_EDIT},
                    {"Static", ATOM_STATIC},       {"ListBox", ATOM_LISTBOX},
                    {"ScrollBar", ATOM_SCROLLBAR}, {"ComboBox", ATOM_COMBOBOX}};
    for (const auto& entry : kClasses) {
        if (EqualsIgnoringCase(name, entry.name))
            return entry.atom;
    }
    return ATOM_NONE;
}

// A number is stored as it stands, even if it is none of the predefined atoms. className is filled
// only for a name that has no atom.
void SetItemClass(const NameOrOrdinal& windowClass, DialogItemTemplate& item) {
    if (windowClass.isOrdinal) {
        item.classAtom = windowClass.ordinal;
        return;
    }
    item.classAtom = PredefinedClassAtom(windowClass.name);
    if (item.classAtom == ATOM_NONE)
        item.className = Utf16ToUtf8(windowClass.name);
}

void SetItemTitle(const NameOrOrdinal& title, DialogItemTemplate& item) {
    if (title.isOrdinal) {
        item.textOrdinal = title.ordinal;
    } else {
        item.text = Utf16ToUtf8(title.name);
    }
}

// Stops at the first failed read, with the earlier outputs already written, so callers must drop
// them on failure.
bool ReadRectangle(ByteReader& reader, int& x, int& y, int& cx, int& cy) {
    return reader.ReadShort(x) && reader.ReadShort(y) && reader.ReadShort(cx) &&
           reader.ReadShort(cy);
}

bool ReadItem(ByteReader& reader, DialogItemTemplate& out) {
    DialogItemTemplate item;
    DWORD helpId = 0, id = 0;
    WORD extraBytes = 0;
    NameOrOrdinal windowClass, title;
    // Padding is counted from the start of the reader's range, so that range must begin at the
    // template itself. An item that ends at offset 70 is followed by one at 72.
    reader.AlignToDword();
    // The order of the calls is the order in the file, with exStyle before style. helpId is read
    // just to move past it, and the item's creation data is skipped by its length.
    if (!reader.ReadDword(helpId) || !reader.ReadDword(item.exStyle) ||
        !reader.ReadDword(item.style) || !ReadRectangle(reader, item.x, item.y, item.cx, item.cy) ||
        !reader.ReadDword(id) || !reader.ReadNameOrOrdinal(windowClass) ||
        !reader.ReadNameOrOrdinal(title) || !reader.ReadWord(extraBytes) ||
        !reader.Skip(extraBytes)) {
        return false;
    }
    // LONG is signed and 32 bits wide, so that value becomes -1.
    item.id = static_cast<LONG>(id);  // IDC_STATIC is stored as 0xFFFFFFFF
    SetItemClass(windowClass, item);
    SetItemTitle(title, item);
    out = std::move(item);
    return true;
}

// Weight and point size are WORDs, but italic and charset are single bytes; reading either as a
// WORD would shift the face name.
bool ReadFont(ByteReader& reader, DialogTemplate& dialog) {
    BYTE italic = 0;
    if (!reader.ReadWord(dialog.pointSize) || !reader.ReadWord(dialog.weight) ||
        !reader.ReadByte(italic) || !reader.ReadByte(dialog.charset) ||
        !reader.ReadString(dialog.faceName)) {
        return false;
    }
    dialog.italic = italic != 0;
    return true;
}

bool ReadHeader(ByteReader& reader, DialogTemplate& dialog, WORD& itemCount) {
    WORD version = 0, signature = 0;
    DWORD helpId = 0;
    NameOrOrdinal menu, windowClass;
    // Checked before the rest, because an older-style template has a different layout and would be
    // misread as garbage.
    if (!reader.ReadWord(version) || !reader.ReadWord(signature) ||
        version != kExtendedDialogVersion || signature != kExtendedDialogSignature) {
        return false;
    }
    if (!reader.ReadDword(helpId) || !reader.ReadDword(dialog.exStyle) ||
        !reader.ReadDword(dialog.style) || !reader.ReadWord(itemCount) ||
        !ReadRectangle(reader, dialog.x, dialog.y, dialog.cx, dialog.cy) ||
        !reader.ReadNameOrOrdinal(menu) || !reader.ReadNameOrOrdinal(windowClass) ||
        !reader.ReadString(dialog.title)) {
        return false;
    }
    // Without DS_SETFONT there are no font fields, and the next bytes already belong to the first
    // item.
    return (dialog.style & DS_SETFONT) == 0 || ReadFont(reader, dialog);
}

}  // namespace

// On failure out is untouched. On success it is replaced whole, including language, which the
// template does not hold and which is therefore 0 until the caller sets it.
bool ParseDialogTemplate(const BYTE* data, std::size_t size, DialogTemplate& out) {
    ByteReader reader(data, size);
    DialogTemplate dialog;
    WORD itemCount = 0;
    if (!ReadHeader(reader, dialog, itemCount))
        return false;
    // A count larger than the items present makes ReadItem fail at the end of the data, and the
    // whole template is rejected. Bytes after the last item are ignored.
    for (WORD i = 0; i < itemCount; ++i) {
        DialogItemTemplate item;
        if (!ReadItem(reader, item))
            return false;
        dialog.items.push_back(std::move(item));
    }
    out = std::move(dialog);
    return true;
}

}  // namespace win32

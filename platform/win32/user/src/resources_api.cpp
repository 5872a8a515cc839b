// SPDX-License-Identifier: MIT
// Loading icons, strings and accelerator tables from the program's module.
#include <QBuffer>
#include <QImageReader>
#include <map>
#include <memory>

#include "platform/win32/resources/resources.h"
#include "platform/win32/user/src/icons.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/trace/trace.h"

// Loads resources from the program's module by number and turns key messages into commands. Icons
// and accelerator tables are decoded on first use and kept in one shared state, so a later load of
// the same number returns the same handle; strings are read and copied on each call. An
// accelerator table handed out here is what TranslateAcceleratorA later searches for each key
// message.
struct HACCEL__ {
    std::vector<ACCEL> entries;
};

namespace win32 {
namespace {

// What is loaded from the module once and handed out as handles for the program's life.
struct ModuleState {
    // The maps own the objects and no entry is removed, so the raw pointers handed out stay valid.
    std::map<int, std::unique_ptr<HICON__>> icons;
    std::map<int, std::unique_ptr<HACCEL__>> accelerators;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

// Resources are found by number here; -1 for a name.
int ResourceNumber(const char* function, LPCSTR name) {
    // A number arrives disguised as a pointer with only its low 16 bits used: 101 comes in as
    // address 101.
    if (IS_INTRESOURCE(name))
        return static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
    TraceFixme(function, "a resource by name is not supported, returning NULL");
    return -1;
}

// Qt's icon reader drops the transparency mask of 24-bit images, so for each size the 8-bit
// image (the same picture with its mask honoured) is preferred.
QIcon DecodeIconFile(const std::vector<BYTE>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    std::map<int, std::pair<int, QImage>> bestBySize;  // width -> (rank, image)
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.isNull())
            continue;
        int depth = image.text(QStringLiteral("_q_icoOrigDepth")).toInt();
        // A 32-bit image ranks above the 8-bit one, then come 4-bit and all other depths. For one
        // width with depths 24, 8 and 32 the ranks are 1, 3 and 4, so the last is kept.
        int rank = depth == 8 ? 3 : depth == 32 ? 4 : depth == 4 ? 2 : 1;
        auto& best = bestBySize[image.width()];
        // A new width starts at rank 0, so its first readable image is taken; on equal ranks the
        // earlier one stays.
        if (rank > best.first)
            best = {rank, image};
    }
    QIcon icon;
    for (const auto& entry : bestBySize)
        icon.addPixmap(QPixmap::fromImage(entry.second.second));
    return icon;
}

}  // namespace

}  // namespace win32

HICON LoadIconA(HINSTANCE, LPCSTR name) {
    int id = win32::ResourceNumber("LoadIconA", name);
    auto& icons = win32::State().icons;
    auto it = icons.find(id);
    if (it != icons.end())
        return it->second.get();
    std::vector<BYTE> file;
    // Names arrive as -1 and stop here. Failures are not stored, so the next call tries again.
    if (id < 0 || !win32::CurrentResourceModule().LoadIconFile(id, file))
        return nullptr;
    auto icon = std::make_unique<HICON__>();
    icon->icon = win32::DecodeIconFile(file);
    icon->resourceId = id;
    HICON handle = icon.get();
    icons.emplace(id, std::move(icon));
    return handle;
}

HACCEL LoadAcceleratorsA(HINSTANCE, LPCSTR name) {
    int id = win32::ResourceNumber("LoadAcceleratorsA", name);
    auto& tables = win32::State().accelerators;
    auto it = tables.find(id);
    if (it != tables.end())
        return it->second.get();
    std::vector<win32::AcceleratorEntry> entries;
    if (id < 0 || !win32::CurrentResourceModule().LoadAccelerators(id, entries))
        return nullptr;
    auto table = std::make_unique<HACCEL__>();
    for (const auto& e : entries) {
        if (!(e.fVirt & FVIRTKEY))
            win32::TraceFixme("LoadAcceleratorsA",
                              "a character accelerator is not supported, it never fires");
        // Character entries are stored as well, but TranslateAcceleratorA passes over them.
        table->entries.push_back(ACCEL{e.fVirt, e.key, e.cmd});
    }
    HACCEL handle = table.get();
    tables.emplace(id, std::move(table));
    return handle;
}

int LoadStringA(HINSTANCE, UINT uID, LPSTR buffer, int cchBufferMax) {
    std::string text;
    if (!win32::CurrentResourceModule().LoadString(uID, text)) {
        // A missing string leaves the caller an empty one, not the old contents of the buffer.
        if (buffer && cchBufferMax > 0)
            buffer[0] = '\0';
        return 0;
    }
    return win32::CopyToApi(QString::fromStdString(text), buffer, cchBufferMax);
}

int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG msg) {
    if (!hAccTable || !msg)
        return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    BYTE held = 0;
    // A negative state means the key is down. GetKeyState reads the modifiers of the key event
    // being handled, so this must run during that event.
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        held |= FALT;
    for (const ACCEL& a : hAccTable->entries) {
        if (!(a.fVirt & FVIRTKEY) || a.key != msg->wParam)
            continue;
        // The modifiers must match exactly. A Ctrl entry keeps 0x08, while Ctrl+Shift held gives
        // 0x0C, so it does not fire.
        if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != held)
            continue;
        // Command 100 is sent as 0x00010064. The key counts as translated whatever the handler
        // returns, and the first matching entry ends the search.
        SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);  // 1: from an accelerator
        return 1;
    }
    return 0;
}

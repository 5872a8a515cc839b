// SPDX-License-Identifier: MIT
// The tooltip control: a window without a widget of its own, whose tools lend their texts to
// the widgets they point at, as Qt's tooltips and accessible descriptions. A tool on a control
// (TTF_IDISHWND) gives the control's; a tool on an item's rectangle of a combo box's list gives
// that item's.
#include <QComboBox>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/api/commctrl.h"
#include "platform/win32/api/winbase.h"
#include "platform/win32/trace/trace.h"
#include "platform/win32/user/src/combo_boxes.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/user/src/window_table.h"

namespace win32 {
namespace {

// Keeps the tools of each tooltip control and copies their texts onto Qt widgets or combo box
// items, so that Qt does the showing. CreateWindowExA registers a record that has no widget and
// whose procedure is TooltipClassProc; the TTM_ messages sent to that handle then add, retext or
// delete entries in the map behind ToolsOf. Lend is the single way out to Qt: a text sets the tip,
// and an empty QString takes it back. The map is separate from the window table, so WM_DESTROY has
// to clear the lent texts and drop the control's entry.
struct Tool {
    HWND hwnd;
    // The control's HWND as a number when idIsWindow is set, else a number of the caller's choice.
    UINT_PTR id;
    bool idIsWindow;
    // Read for tools on a rectangle, to find the item of the list that it covers.
    RECT rect;
    // A copy, so the caller's buffer may go once the message returns.
    std::string text;
};

// The tools of every tooltip control, by the control's handle (UI thread only).
std::map<HWND, std::vector<Tool>>& ToolsOf() {
    static std::map<HWND, std::vector<Tool>> tools;
    return tools;
}

// Must pass before any other field is read. The three sizes differ in the fields after lpszText,
// which this control does not use, so one code path serves them all.
bool IsToolRecord(const TTTOOLINFOA* info) {
    return info != nullptr &&
           (info->cbSize == TTTOOLINFOA_V1_SIZE || info->cbSize == TTTOOLINFOA_V2_SIZE ||
            info->cbSize == TTTOOLINFOA_V3_SIZE);
}

// Where a tool's text goes: the control, or the item of a combo box's list.
void Lend(const Tool& tool, const QString& text) {
    if (tool.idIsWindow) {
        // A control that is already gone has no widget, and its tool is passed over silently. This
        // happens when tools are cleared late.
        if (QWidget* widget = WidgetOf(reinterpret_cast<HWND>(tool.id))) {
            widget->setToolTip(text);
            widget->setAccessibleDescription(text);
        }
        return;
    }
    WindowRecord* list = FindWindowRecord(tool.hwnd);
    // A rectangle tool names the list window, but the items belong to the combo box, reached
    // through the list's partner. The kind check also makes the cast to QComboBox below valid.
    WindowRecord* box =
        list && list->kind == WindowKind::ComboList ? FindWindowRecord(list->partner) : nullptr;
    if (!box || !box->widget) {
        TraceFixme("TTM_ADDTOOLA",
                   "a tool on a rectangle of a window other than a combo box's list is not "
                   "supported, showing nothing");
        return;
    }
    auto* combo = static_cast<QComboBox*>(box->widget.data());
    const int item = ComboItemAt(combo, tool.rect);
    // No item under the rectangle: nothing is shown, though the tool stays recorded and counted.
    if (item < 0)
        return;
    combo->setItemData(item, text, Qt::ToolTipRole);
    combo->setItemData(item, text, Qt::AccessibleDescriptionRole);
}

// A tool is known by the pair (hwnd, uId), since two windows may use the same id. The pointer
// leads into the vector, so it must not be kept across adding or deleting a tool.
Tool* FindTool(HWND tooltip, const TTTOOLINFOA& info) {
    for (Tool& tool : ToolsOf()[tooltip]) {
        if (tool.hwnd == info.hwnd && tool.id == info.uId)
            return &tool;
    }
    return nullptr;
}

void TraceUnsupportedTool(const TTTOOLINFOA& info) {
    // Masks out the known flags. TTF_IDISHWND | TTF_SUBCLASS | TTF_TRANSPARENT leaves
    // TTF_TRANSPARENT, which is traced, and the tool is added all the same.
    if (UINT others = info.uFlags & ~static_cast<UINT>(TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP))
        TraceFixme("TTM_ADDTOOLA", "uFlags " + TraceHex(others) + " are not supported");
    if (!(info.uFlags & TTF_SUBCLASS))
        TraceFixme("TTM_ADDTOOLA",
                   "a tool without TTF_SUBCLASS is not supported, taking it as one");
}

LRESULT AddTool(HWND tooltip, const TTTOOLINFOA& info) {
    // LPSTR_TEXTCALLBACKA is a marker and not an address of text, so it must be caught before the
    // string is built from the pointer below.
    if (info.lpszText == LPSTR_TEXTCALLBACKA) {
        TraceFixme("TTM_ADDTOOLA", "texts asked for by TTN_GETDISPINFO are not supported, failing");
        return FALSE;
    }
    TraceUnsupportedTool(info);
    Tool tool{info.hwnd, info.uId, (info.uFlags & TTF_IDISHWND) != 0, info.rect,
              info.lpszText ? info.lpszText : ""};
    Lend(tool, FromApi(tool.text.c_str()));
    ToolsOf()[tooltip].push_back(tool);
    return TRUE;
}

LRESULT UpdateText(HWND tooltip, const TTTOOLINFOA& info) {
    Tool* tool = FindTool(tooltip, info);
    // An unknown tool or a callback text changes nothing; the earlier text stays on show.
    if (!tool || info.lpszText == LPSTR_TEXTCALLBACKA)
        return 0;
    tool->text = info.lpszText ? info.lpszText : "";
    Lend(*tool, FromApi(tool->text.c_str()));
    return 0;
}

LRESULT DeleteTool(HWND tooltip, const TTTOOLINFOA& info) {
    auto& tools = ToolsOf()[tooltip];
    for (auto it = tools.begin(); it != tools.end(); ++it) {
        if (it->hwnd == info.hwnd && it->id == info.uId) {
            // Takes the text back while the entry still exists, because Lend reads the target from
            // it.
            Lend(*it, QString());
            tools.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on.
            break;
        }
    }
    return 0;
}

LRESULT CALLBACK TooltipClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The cast is made for every message, but the pointer is followed just for the three tool
    // messages, after IsToolRecord has accepted it.
    const auto* info = reinterpret_cast<const TTTOOLINFOA*>(lParam);
    switch (msg) {
        case TTM_ADDTOOLA:
            return IsToolRecord(info) ? AddTool(hwnd, *info) : FALSE;
        case TTM_UPDATETIPTEXTA:
            return IsToolRecord(info) ? UpdateText(hwnd, *info) : 0;
        case TTM_DELTOOLA:
            return IsToolRecord(info) ? DeleteTool(hwnd, *info) : 0;
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(ToolsOf()[hwnd].size());
        case TTM_SETMAXTIPWIDTH:
            // The answer for "no maximum width was set before".
            return -1;  // Qt wraps a long tip itself
        case TTM_ACTIVATE:
            if (!wParam)
                TraceFixme("TTM_ACTIVATE", "a tooltip control switched off is not supported");
            return 0;
        case WM_DESTROY:
            // The texts live on in the widgets and items, so they are taken back before the list
            // of tools is erased.
            for (const Tool& tool : ToolsOf()[hwnd])
                Lend(tool, QString());
            ToolsOf().erase(hwnd);
            return 0;
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// A class may also be given as an atom packed into the pointer; IS_INTRESOURCE rules that out
// before the name is read as a string. Case is ignored, as in Windows class names.
bool IsTooltipClass(LPCSTR className) {
    return className != nullptr && !IS_INTRESOURCE(className) &&
           QString::fromLatin1(className).compare(QStringLiteral(TOOLTIPS_CLASSA),
                                                  Qt::CaseInsensitive) == 0;
}

}  // namespace
}  // namespace win32

HWND CreateWindowExA(DWORD, LPCSTR lpClassName, LPCSTR, DWORD dwStyle, int, int, int, int,
                     HWND hWndParent, HMENU, HINSTANCE, LPVOID) {
    if (!win32::IsTooltipClass(lpClassName)) {
        win32::TraceFixme("CreateWindowExA",
                          "window classes other than the tooltip control's "
                          "are not supported, failing");
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Unknown style bits are reported, yet the window is made and keeps the full style.
    if (DWORD others = dwStyle & ~static_cast<DWORD>(WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX))
        win32::TraceFixme("CreateWindowExA",
                          "tooltip styles " + win32::TraceHex(others, 8) + " are not supported");
    auto record = std::make_unique<win32::WindowRecord>();
    record->kind = win32::WindowKind::Tooltip;
    // The owner is what PopupsOwnedBy matches, so DestroyWindow on the owner destroys this tooltip
    // too.
    record->owner = hWndParent;
    record->style = dwStyle;
    record->proc = &win32::TooltipClassProc;
    return win32::WindowTable::Instance().Add(std::move(record));
}

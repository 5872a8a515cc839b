// SPDX-License-Identifier: MIT
// The dialog window itself: a top-level widget whose events become window messages.
#include "platform/win32/user/src/dialog_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>

#include "platform/win32/user/src/controls.h"
#include "platform/win32/user/src/dialog_surface.h"
#include "platform/win32/user/src/icons.h"
#include "platform/win32/user/src/menus.h"
#include "platform/win32/user/src/placement.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/user/src/ui_state.h"
#include "platform/win32/trace/trace.h"

namespace win32 {

// Painting is handed to the window procedure as WM_PAINT, sent synchronously so that it runs while
// Qt's paint event is still active. The inPaintEvent flag marks that span.
void DialogSurface::paintEvent(QPaintEvent*) {
    WindowRecord* record = FindWindowRecord(hwnd);
    if (!record)
        return;
    record->inPaintEvent = true;
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    // The handler may have destroyed the window, so the record is looked up again rather than
    // written through the old pointer.
    if ((record = FindWindowRecord(hwnd)))
        record->inPaintEvent = false;
}

void DialogSurface::closeEvent(QCloseEvent* event) {
    // The close box and the window manager's close go the Windows way: SC_CLOSE, WM_CLOSE,
    // then whatever the dialog decides. The window itself is destroyed by its owner.
    event->ignore();
    if (IsWindow(hwnd))
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogSurface::contextMenuEvent(QContextMenuEvent* event) {
    ShowSystemMenu(hwnd, event->globalPos());
}

namespace {

// CustomizeWindowHint switches off Qt's default decorations, so the title bar parts follow the
// style bits alone: WS_CAPTION with WS_SYSMENU gives a title, system menu and close button, but no
// minimize or maximize button.
Qt::WindowFlags FlagsFor(DWORD style) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    if (style & WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

}  // namespace

HWND CreateDialogWindow(const DialogTemplate& tpl, HWND owner, WNDPROC windowProc,
                        DLGPROC dialogProc, void* userData) {
    auto* surface = new DialogSurface(FlagsFor(tpl.style));
    QFont font = DialogFont(tpl);
    surface->setFont(font);
    surface->setWindowTitle(QString::fromStdString(tpl.title));
    DialogUnits units = MeasureDialogUnits(font);
    // With the default units of 6 by 13, a template of 200 by 100 becomes (200 * 6 + 2) / 4 = 300
    // by (100 * 13 + 4) / 8 = 163 pixels.
    surface->setFixedSize(units.X(tpl.cx), units.Y(tpl.cy));
    // Modality is set while the window is still hidden, since Qt does not apply a change to a
    // visible one.
    if (owner)
        surface->setWindowModality(Qt::ApplicationModal);

    auto record = std::make_unique<WindowRecord>();
    record->kind = WindowKind::Dialog;
    record->owner = owner;
    record->widget = surface;
    record->style = tpl.style;
    record->exStyle = tpl.exStyle;
    record->proc = windowProc ? windowProc : &DefDlgProcA;
    record->dlgProc = dialogProc;
    record->userData = reinterpret_cast<LONG_PTR>(userData);
    HWND hwnd = WindowTable::Instance().Add(std::move(record));
    // Until this line the surface has a null handle, and its events cannot reach the record.
    surface->hwnd = hwnd;
    // CreateControl finds the dialog through its handle, so the record must be in the table by
    // now. The same units size the dialog and its controls, which keeps them in proportion.
    for (const DialogItemTemplate& item : tpl.items)
        CreateControl(hwnd, item, units);
    // Windows gives a dialog the top-level window of the window it is created for as its owner.
    PlaceDialog(surface, tpl, owner ? WidgetOf(TopLevelOf(owner)) : nullptr, units);
    // The dialog's focus rectangles start as the input that opened it asks.
    SendMessageA(hwnd, WM_CHANGEUISTATE,
                 MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    return hwnd;
}

static LRESULT SystemCommand(WindowRecord& record, WPARAM command, LPARAM lParam) {
    // The low four bits are not part of the command: 0xF063 is masked to 0xF060, which is
    // SC_CLOSE.
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            // WM_CLOSE may destroy the window, so record is not touched after this call.
            return SendMessageA(record.hwnd, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
            record.widget->showMinimized();
            return 0;
        case SC_RESTORE:
            record.widget->showNormal();
            return 0;
        case SC_KEYMENU:
            // Only Alt+Space opens the menu, at the top left corner of the client area; other keys
            // do nothing.
            if (lParam == ' ')
                ShowSystemMenu(record.hwnd, record.widget->mapToGlobal(QPoint(0, 0)));
            return 0;
        default:
            // Below SC_SIZE lie the program's own commands, which the default leaves alone.
            if ((command & 0xFFF0) >= SC_SIZE)
                TraceFixme("DefWindowProcA", "WM_SYSCOMMAND " + TraceHex(command & 0xFFF0) +
                                                 " is not supported, doing nothing");
            return 0;
    }
}

LRESULT DefTopLevelProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!record.widget)
        return 0;
    // UI state messages are taken first; a true return means handled, with the answer in result.
    if (LRESULT result = 0; DefUiStateProc(record, msg, wParam, result))
        return result;
    switch (msg) {
        // DefDlgProcA turns WM_CLOSE into a cancel command and does not pass it on, so this runs
        // for a window procedure that hands WM_CLOSE straight to the default.
        case WM_CLOSE:
            DestroyWindow(record.hwnd);
            return 0;
        case WM_SYSCOMMAND:
            return SystemCommand(record, wParam, lParam);
        case WM_SETTEXT:
            record.widget->setWindowTitle(FromApi(reinterpret_cast<LPCSTR>(lParam)));
            return TRUE;
        case WM_GETTEXT:
            return CopyToApi(record.widget->windowTitle(), reinterpret_cast<LPSTR>(lParam),
                             static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            // The length counts UTF-8 bytes, not characters, and no terminator: the title "打开"
            // gives 6.
            return record.widget->windowTitle().toUtf8().size();
        case WM_SETICON: {
            // Any value other than ICON_BIG selects the small slot, which keeps the index within
            // the two kinds.
            int kind = wParam == ICON_BIG ? ICON_BIG : ICON_SMALL;
            LRESULT previous = reinterpret_cast<LRESULT>(record.icons[kind]);
            record.icons[kind] = reinterpret_cast<HICON>(lParam);
            // The big icon wins when both are set, so a new small one changes nothing visible
            // until the big slot is cleared with a null handle.
            QIcon icon =
                IconOf(record.icons[ICON_BIG] ? record.icons[ICON_BIG] : record.icons[ICON_SMALL]);
            record.widget->setWindowIcon(icon);
            return previous;
        }
        default:
            return 0;
    }
}

}  // namespace win32

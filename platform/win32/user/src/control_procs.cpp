// SPDX-License-Identifier: MIT
// Messages understood by the built-in controls.
#include "platform/win32/user/src/control_procs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/win32/api/commctrl.h"
#include "platform/win32/user/src/combo_boxes.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/user/src/ui_state.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// What a control's own procedure answers for a message it leaves to the common one; no message
// of the kind has a negative result below CB_ERR.
constexpr LRESULT kNotHandled = -2;

// Sorted combo boxes insert before the first item that compares greater, ignoring case.
int SortedInsertIndex(QComboBox* combo, const QString& text) {
    // The scan stops at the first greater item, so equal texts go after those already there: with
    // "apple" and "Cherry" listed, "BANANA" gets index 1, and so does "APPLE". The result is only
    // meaningful while the existing items are themselves in this order.
    for (int i = 0; i < combo->count(); ++i) {
        if (QString::compare(combo->itemText(i), text, Qt::CaseInsensitive) > 0)
            return i;
    }
    // Nothing compares greater, or the box is empty: append.
    return combo->count();
}

// Answers the combo box messages straight from the Qt widget, which holds the items and the
// selection. kNotHandled makes ControlClassProc pass the message on to DefWindowProcA.
LRESULT ComboProc(WindowRecord& record, QComboBox* combo, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Built before the switch so that it covers every case, including the selection changes Qt
    // makes by itself during insertItem.
    ProgramSelection programSelection(record);  // what follows is the program's, not the user's
    switch (msg) {
        case CB_ADDSTRING: {
            QString text = FromApi(reinterpret_cast<LPCSTR>(lParam));
            int index = record.comboSorted ? SortedInsertIndex(combo, text) : combo->count();
            // Has to be read before insertItem, which can itself change the current index.
            bool hadSelection = combo->currentIndex() >= 0;
            combo->insertItem(index, text);
            // Qt selects the first item put into an empty box; a combo box here selects nothing
            // until told to, so CB_GETCURSEL stays CB_ERR.
            if (!hadSelection)
                combo->setCurrentIndex(-1);
            return index;
        }
        case CB_SETCURSEL: {
            int index = static_cast<int>(wParam);
            // An index out of range, -1 included, clears the selection and answers CB_ERR. With
            // three items, 2 selects the last one, while 3 leaves nothing selected.
            bool valid = index >= 0 && index < combo->count();
            combo->setCurrentIndex(valid ? index : -1);
            return valid ? index : CB_ERR;
        }
        case CB_GETCURSEL:
            return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
        case CB_GETCOUNT:
            return combo->count();
        case CB_GETLBTEXTLEN: {
            int index = static_cast<int>(wParam);
            if (index < 0 || index >= combo->count())
                return CB_ERR;
            // Counts UTF-8 bytes without the terminator, so "é" counts as 2. A caller's buffer for
            // CB_GETLBTEXT needs one byte more.
            return combo->itemText(index).toUtf8().size();
        }
        case CB_GETLBTEXT: {
            int index = static_cast<int>(wParam);
            if (index < 0 || index >= combo->count())
                return CB_ERR;
            // The message carries no buffer size, so the limit passed on is the text's own byte
            // length plus its terminator; the caller must have provided that much room.
            QByteArray text = combo->itemText(index).toUtf8();
            return CopyToApi(combo->itemText(index), reinterpret_cast<LPSTR>(lParam),
                             text.size() + 1);
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                combo->showPopup();
            else
                combo->hidePopup();
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return combo->view() && combo->view()->isVisible();
        default:
            return kNotHandled;
    }
}

// A combo box's list: the rectangle of an item, in the list's client coordinates.
LRESULT ComboListProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam) {
    // For a list window, the partner is the combo box whose items it shows.
    WindowRecord* box = FindWindowRecord(record.partner);
    if (msg != LB_GETITEMRECT || !box || !box->widget)
        return kNotHandled;
    const QRect item =
        ComboItemRect(static_cast<QComboBox*>(box->widget.data()), static_cast<int>(wParam));
    // An empty rectangle also stands for an index the box lacks. QRect's right() and bottom() lie
    // inside the rectangle while RECT's edges lie just outside, hence the + 1 below: left 0 and
    // width 100 give right() 99 and a RECT right of 100.
    if (item.isEmpty() || lParam == 0)
        return LB_ERR;
    *reinterpret_cast<RECT*>(lParam) =
        RECT{item.left(), item.top(), item.right() + 1, item.bottom() + 1};
    return 1;
}

LRESULT ProgressProc(QProgressBar* bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case PBM_SETPOS: {
            int previous = bar->value();
            // Positions outside the range are clamped to it: in a range of 0 to 100, 150 becomes
            // 100.
            bar->setValue(qBound(bar->minimum(), static_cast<int>(wParam), bar->maximum()));
            return previous;
        }
        case PBM_GETPOS:
            return bar->value();
        case PBM_SETRANGE: {
            // Packed before setRange overwrites it, minimum in the low word and maximum in the
            // high word: 0 to 100 is 0x00640000. The new range arrives in lParam in the same
            // layout.
            LRESULT previous = MAKELPARAM(bar->minimum(), bar->maximum());
            bar->setRange(LOWORD(lParam), HIWORD(lParam));
            return previous;
        }
        case PBM_GETRANGE:
            return wParam ? bar->minimum() : bar->maximum();
        default:
            return kNotHandled;
    }
}

// The casts are unchecked: record.kind must match the widget's real class, and the widget must
// exist, which DefChildProc tests first.
QString WidgetText(WindowRecord& record) {
    QWidget* w = record.widget;
    switch (record.kind) {
        case WindowKind::PushButton:
            return static_cast<QPushButton*>(w)->text();
        case WindowKind::GroupBox:
            return static_cast<QGroupBox*>(w)->title();
        case WindowKind::Static:
            return static_cast<QLabel*>(w)->text();
        case WindowKind::ComboBox:
            return static_cast<QComboBox*>(w)->currentText();
        default:
            return w->windowTitle();
    }
}

void SetWidgetText(WindowRecord& record, const QString& text) {
    QWidget* w = record.widget;
    switch (record.kind) {
        case WindowKind::PushButton:
            static_cast<QPushButton*>(w)->setText(text);
            break;
        case WindowKind::GroupBox:
            static_cast<QGroupBox*>(w)->setTitle(text);
            break;
        case WindowKind::Static:
            static_cast<QLabel*>(w)->setText(text);
            break;
        default:
            w->setWindowTitle(text);
            break;
    }
    // Done for every kind, so that assistive tools get the new text along with the display.
    w->setAccessibleName(text);
}

// Messages whose default handling is nothing, here as on Windows.
bool IsIgnoredByDefault(UINT msg) {
    // This only keeps the trace quiet; DefChildProc answers 0 for these messages as for
    // unsupported ones.
    return msg == WM_NULL || msg == WM_DESTROY || msg == WM_NCDESTROY || msg == WM_TIMER;
}

}  // namespace

// Handling common to the controls: UI state first, then the text messages, then a trace and 0 for
// the rest.
LRESULT DefChildProc(WindowRecord& record, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!record.widget)
        return 0;
    // Whether the message was handled is told apart from its result, so a result of 0 still ends
    // the handling here.
    if (LRESULT result = 0; DefUiStateProc(record, msg, wParam, result))
        return result;
    switch (msg) {
        case WM_SETTEXT:
            SetWidgetText(record, FromApi(reinterpret_cast<LPCSTR>(lParam)));
            return TRUE;
        case WM_GETTEXT:
            // wParam is the size of the caller's buffer.
            return CopyToApi(WidgetText(record), reinterpret_cast<LPSTR>(lParam),
                             static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return WidgetText(record).toUtf8().size();
        default:
            if (!IsIgnoredByDefault(msg))
                TraceFixme("DefWindowProcA", "message " + TraceHex(msg) + " to control " +
                                                 std::to_string(record.id) +
                                                 " is not supported, returning 0");
            return 0;
    }
}

// Tries the procedure for the control's kind first, then the default one. Kinds without a branch
// here, such as push buttons and labels, go straight to DefWindowProcA.
LRESULT CALLBACK ControlClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(hwnd);
    if (!record || !record->widget)
        return 0;
    LRESULT result = kNotHandled;
    if (record->kind == WindowKind::ComboBox) {
        result =
            ComboProc(*record, static_cast<QComboBox*>(record->widget.data()), msg, wParam, lParam);
    } else if (record->kind == WindowKind::ComboList) {
        result = ComboListProc(*record, msg, wParam, lParam);
    } else if (record->kind == WindowKind::Progress) {
        result =
            ProgressProc(static_cast<QProgressBar*>(record->widget.data()), msg, wParam, lParam);
    }
    // Compared with the sentinel rather than with 0, because 0 and CB_ERR are real answers, such
    // as the index of the first item or no selection.
    return result != kNotHandled ? result : DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace win32

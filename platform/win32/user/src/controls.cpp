// SPDX-License-Identifier: MIT
// The built-in control classes: push button, group box, static text and icon, combo box,
// progress bar. Each is a real Qt widget of its kind, so accessibility tools see it.
#include "platform/win32/user/src/controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/win32/api/commctrl.h"
#include "platform/win32/user/src/combo_boxes.h"
#include "platform/win32/user/src/control_procs.h"
#include "platform/win32/user/src/control_widgets.h"
#include "platform/win32/user/src/group_box.h"
#include "platform/win32/user/src/icons.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

// Built-in classes are matched by atom first, and a class name is compared, ignoring case, only
// for the progress bar. Each button type except the group box counts as a push button, so a check
// box style lands there too and TraceUnsupportedControl reports it. The result decides which
// widget MakeWidget creates, and later casts rely on it.
WindowKind KindOf(const DialogItemTemplate& item) {
    if (item.classAtom == ATOM_BUTTON) {
        DWORD type = item.style & BS_TYPEMASK;
        if (type == BS_GROUPBOX)
            return WindowKind::GroupBox;
        return WindowKind::PushButton;
    }
    if (item.classAtom == ATOM_STATIC) {
        return (item.style & SS_TYPEMASK) == SS_ICON ? WindowKind::Icon : WindowKind::Static;
    }
    if (item.classAtom == ATOM_COMBOBOX)
        return WindowKind::ComboBox;
    if (QString::fromStdString(item.className).compare(PROGRESS_CLASSA, Qt::CaseInsensitive) == 0) {
        return WindowKind::Progress;
    }
    return WindowKind::Other;
}

// Text starts at the top in each case. Types other than centre and right, including ones that are
// not plain text types, fall back to the left edge.
Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & SS_TYPEMASK) {
        case SS_CENTER:
            return Qt::AlignHCenter | Qt::AlignTop;
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

// Every widget gets the dialog's widget as its Qt parent, which deletes it along with itself. The
// kind fixes the concrete type: PlaceWidget, ConnectNotifications and CreateControl cast back by
// kind without a check, so a changed type here must still fit those casts.
QWidget* MakeWidget(WindowKind kind, const DialogItemTemplate& item, QWidget* parent) {
    QString text = QString::fromStdString(item.text);
    switch (kind) {
        case WindowKind::PushButton: {
            auto* button = new PushButtonControl(text, parent);
            button->setAutoDefault(false);  // Enter is the dialog manager's, never Qt's
            // Outside a QDialog this only draws the default button's frame.
            button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            return button;
        }
        case WindowKind::GroupBox: {
            auto* box = new GroupBoxFrame(text, parent);
            // Mouse events pass through to what lies behind, as if the frame were not there.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        case WindowKind::Static: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(StaticAlignment(item.style));
            // A static draws its text from the corner inside its frame; Qt's default indent
            // for a framed label would push a 10-unit status line's glyphs onto its bottom edge.
            label->setIndent(0);
            if (item.style & SS_SUNKEN)
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            return label;
        }
        case WindowKind::Icon: {
            // The label starts empty; CreateControl sets its pixmap once the control is
            // registered.
            auto* label = new QLabel(parent);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            return label;
        }
        case WindowKind::ComboBox:
            return new ComboBoxControl(parent);
        case WindowKind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);  // the control's default range
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
        default:
            // An unsupported class still gets a widget, so the item keeps its place, id and handle
            // in the dialog.
            return new QWidget(parent);
    }
}

void PlaceWidget(QWidget* widget, WindowKind kind, const DialogItemTemplate& item,
                 const DialogUnits& units) {
    QRect rect = units.Rect(item.x, item.y, item.cx, item.cy);
    if (kind == WindowKind::ComboBox) {
        // The template's height is that of the dropped-down list; the box itself is one line.
        auto* combo = static_cast<QComboBox*>(widget);
        int lineHeight = combo->sizeHint().height();
        int itemHeight = combo->fontMetrics().height() + 2;
        // The list gets as many whole rows as fit below the box: a height of 163 pixels with a
        // 25-pixel line and 18-pixel rows gives (163 - 25) / 18 = 7. A template height of one line
        // or less would give zero or a negative number, hence the minimum of 1.
        combo->setMaxVisibleItems(qMax(1, (rect.height() - lineHeight) / itemHeight));
        rect.setHeight(lineHeight);
    }
    if (kind == WindowKind::Icon)
        rect.setSize(QSize(32, 32));  // an icon control fits its icon
    widget->setGeometry(rect);
}

// Turns Qt's click into the WM_COMMAND a dialog expects, with the id in the low word and
// BN_CLICKED in the high word. Combo boxes are wired separately, by AttachComboList.
void ConnectNotifications(WindowRecord& record) {
    if (record.kind != WindowKind::PushButton)
        return;
    HWND hwnd = record.hwnd;
    HWND dialog = record.parent;
    int id = record.id;
    // The handles and the id are captured by value, not the record, so the connection holds no
    // pointer into the window table.
    QObject::connect(static_cast<QPushButton*>(record.widget.data()), &QPushButton::clicked,
                     [hwnd, dialog, id] {
                         SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(hwnd));
                     });
}

void SetFocusPolicyFromStyle(QWidget* widget, WindowKind kind, DWORD style) {
    bool focusable = kind == WindowKind::PushButton || kind == WindowKind::ComboBox;
    if (!focusable) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else {
        // Tab order is the dialog manager's (template order); Qt only needs to accept focus.
        widget->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// What a template asks for that the control made of it does not do.
void TraceUnsupportedControl(WindowKind kind, const DialogItemTemplate& item) {
    const DWORD style = item.style;
    std::string what;
    // The branches exclude each other, so a control gets at most one report. A class without a
    // name is shown by its atom in hex.
    if (kind == WindowKind::Other) {
        what = "class " + (item.className.empty() ? TraceHex(item.classAtom) : item.className) +
               " is not supported, making a plain widget";
    } else if (kind == WindowKind::PushButton && (style & BS_TYPEMASK) != BS_PUSHBUTTON &&
               (style & BS_TYPEMASK) != BS_DEFPUSHBUTTON) {
        what = "button type " + TraceHex(style & BS_TYPEMASK, 2) +
               " is not supported, making a push button";
    } else if (kind == WindowKind::Static && (style & SS_TYPEMASK) > SS_RIGHT) {
        what =
            "static type " + TraceHex(style & SS_TYPEMASK, 2) + " is not supported, making a text";
    } else if (kind == WindowKind::ComboBox && (style & 0x3) != CBS_DROPDOWNLIST) {
        what = "combo box type " + TraceHex(style & 0x3, 2) +
               " is not supported, making a drop-down list";
    }
    if (!what.empty())
        TraceFixme("DialogBoxParamA", what);
}

}  // namespace

// Builds one control: the record is filled, the widget made and placed, then the record goes into
// the window table, and only then come the steps that need a handle. Returns null, with nothing
// created, when the dialog is unknown or has no widget.
HWND CreateControl(HWND dialog, const DialogItemTemplate& item, const DialogUnits& units) {
    WindowRecord* parent = FindWindowRecord(dialog);
    if (!parent || !parent->widget)
        return nullptr;
    auto record = std::make_unique<WindowRecord>();
    record->kind = KindOf(item);
    TraceUnsupportedControl(record->kind, item);
    record->parent = dialog;
    record->style = item.style;
    record->exStyle = item.exStyle;
    record->id = item.id;
    record->proc = &ControlClassProc;
    record->comboSorted = (item.style & CBS_SORT) != 0;
    QWidget* widget = MakeWidget(record->kind, item, parent->widget);
    record->widget = widget;
    PlaceWidget(widget, record->kind, item, units);
    SetFocusPolicyFromStyle(widget, record->kind, item.style);
    // A group box goes to the bottom of the stack, or it would be painted over controls of its
    // area that were created before it.
    if (record->kind == WindowKind::GroupBox)
        widget->lower();
    widget->setEnabled((item.style & WS_DISABLED) == 0);
    widget->setVisible((item.style & WS_VISIBLE) != 0);
    widget->setAccessibleName(QString::fromStdString(item.text));
    // Moving the unique_ptr passes on ownership without moving the record itself, so this
    // reference is taken first and serves the steps below, where record may no longer be used.
    WindowRecord& stored = *record;
    HWND hwnd = WindowTable::Instance().Add(std::move(record));
    if (stored.kind == WindowKind::Icon && item.textOrdinal != 0) {
        static_cast<QLabel*>(widget)->setPixmap(
            IconPixmap(LoadIconA(nullptr, MAKEINTRESOURCE(item.textOrdinal)), 32));
    }
    // This comes after Add because the click handler copies stored.hwnd, which is not set anywhere
    // above.
    ConnectNotifications(stored);
    if (stored.kind == WindowKind::ComboBox)
        AttachComboList(stored);
    // Handles are appended in template order; the search for the default button walks this list
    // and takes the first match.
    parent->children.push_back(hwnd);
    return hwnd;
}

}  // namespace win32

// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/key_router.h"

#include <QApplication>

#include "platform/win32/user/src/keyboard.h"
#include "platform/win32/user/src/window_table.h"

namespace win32 {
namespace {

class KeyRouter : public QObject {
public:
    KeyRouter(PreTranslateHook hook, QObject* parent) : QObject(parent), m_hook(hook) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            m_pLastEvent = nullptr;
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) {
            // A key from the display server reaches the top-level QWindow first, then the same
            // event object goes on to the focus widget: that widget is where it is routed.
            m_pLastEvent = nullptr;
            return false;
        }
        // Qt offers a key that a widget ignored to its parents, with no other event in between:
        // route it once, at the widget that got it first.
        if (event == m_pLastEvent && event->type() == m_lastType)
            return false;
        m_pLastEvent = event;
        m_lastType = event->type();
        HWND target = WindowTable::Instance().FromWidget(widget);
        HWND dialog = TopLevelOf(target);
        QWidget* dialogWidget = WidgetOf(dialog);
        if (!dialogWidget || widget->window() != dialogWidget)
            return false;  // not one of ours
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        KeyStateScope keyState(keyEvent->modifiers());
        // A key the dialog's own surface gets comes while no control has the focus.
        MSG msg = KeyMessageOf(target, *keyEvent, target == dialog);
        if (msg.wParam == 0)
            return false;
        return Route(dialog, msg);
    }

private:
    bool Route(HWND dialog, MSG& msg) {
        BOOL consumed = m_hook ? m_hook(&msg) : IsDialogMessageA(dialog, &msg);
        if (consumed)
            return true;
        return DefaultKeyAction(dialog, msg);
    }
    // What the default window procedure does with the keys that reach it: Alt+F4 closes,
    // Alt+Space opens the system menu. A system key without Alt (no control has the focus)
    // does neither.
    static bool DefaultKeyAction(HWND dialog, const MSG& msg) {
        const bool altHeld = (msg.lParam & (LPARAM{1} << 29)) != 0;
        if (msg.message != WM_SYSKEYDOWN || !altHeld)
            return false;
        if (msg.wParam == VK_F4) {
            SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }
        if (msg.wParam == VK_SPACE) {
            SendMessageA(dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            return true;
        }
        return false;
    }

    PreTranslateHook m_hook;
    QEvent* m_pLastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
};

}  // namespace

void InstallKeyRouter(PreTranslateHook hook) {
    qApp->installEventFilter(new KeyRouter(hook, qApp));
}

}  // namespace win32

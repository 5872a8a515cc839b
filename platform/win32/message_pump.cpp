#include "platform/win32/message_pump.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/win32/controls.h"
#include "platform/win32/keyboard.h"
#include "platform/win32/send_queue.h"
#include "platform/win32/session_end.h"

namespace win32 {
namespace {

class KeyRouter : public QObject {
public:
    KeyRouter(PreTranslateHook hook, QObject* parent) : QObject(parent), m_hook(hook) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
            m_lastEvent = nullptr;
            return false;
        }
        // Qt offers a key that a widget ignored to its parents, with no other event in between:
        // route it once, at the widget that got it first.
        if (event == m_lastEvent && event->type() == m_lastType)
            return false;
        m_lastEvent = event;
        m_lastType = event->type();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        HWND target = WindowTable::Instance().FromWidget(widget);
        HWND dialog = TopLevelOf(target);
        QWidget* dialogWidget = WidgetOf(dialog);
        if (!dialogWidget || widget->window() != dialogWidget)
            return false;  // not one of ours
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        KeyStateScope keyState(keyEvent->modifiers());
        MSG msg = KeyMessageOf(target, *keyEvent);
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
    // Alt+Space opens the system menu.
    static bool DefaultKeyAction(HWND dialog, const MSG& msg) {
        if (msg.message != WM_SYSKEYDOWN)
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
    QEvent* m_lastEvent = nullptr;
    QEvent::Type m_lastType = QEvent::None;
};

void LoadFrameworkTranslations() {
    auto* translator = new QTranslator(qApp);
    QLocale chinese(QLocale::Chinese, QLocale::China);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
    QLocale::setDefault(chinese);
}

}  // namespace

void AttachUserInterface(const ResourceModule& module, PreTranslateHook hook) {
    SendQueue::SetUiThread();
    EnsureMessageObjects();
    SetResourceModule(module);
    LoadFrameworkTranslations();
    qApp->installEventFilter(new KeyRouter(hook, qApp));
    // The program's life is its dialogs', not Qt's idea of the last window.
    qApp->setQuitOnLastWindowClosed(false);
    WatchSessionEndSignals();
}

}  // namespace win32

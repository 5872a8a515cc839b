// SPDX-License-Identifier: MIT
#include "platform/win32/user/user_interface.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/win32/user/src/dialog_accessible.h"
#include "platform/win32/user/src/messages.h"
#include "platform/win32/user/src/key_router.h"
#include "platform/win32/user/src/message_filters.h"
#include "platform/win32/user/src/send_queue.h"
#include "platform/win32/user/src/session_end.h"
#include "platform/win32/user/src/ui_state.h"

namespace {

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

namespace win32 {

void AttachUserInterface() {
    SendQueue::SetUiThread();
    EnsureMessageObjects();
    LoadFrameworkTranslations();
    InstallKeyRouter(&FilterDialogMessage);
    InstallDialogAccessibility();
    WatchLastInput();
    // The program's life is its dialogs', not Qt's idea of the last window.
    qApp->setQuitOnLastWindowClosed(false);
    WatchSessionEndSignals();
}

int RunWin32Program(int argc, char** argv, ProgramMain programMain) {
    QApplication application(argc, argv);
    win32::AttachUserInterface();
    int code = programMain(argc, argv);
    // Windows destroyed late are deleted while the application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Everything the program held is released by now: a signal that ended it may end it.
    win32::EndProcessIfSignalled();
    return code;
}

}  // namespace win32

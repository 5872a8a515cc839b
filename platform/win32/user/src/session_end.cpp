// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/session_end.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/win32/user/src/window_table.h"

namespace win32 {
namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};

// What a signal handler may touch: a pipe's write end and one atomic word. Both live as long as
// the process, which is why they cannot belong to an object.
struct SignalPipe {
    int readFd = -1;
    int writeFd = -1;
    std::atomic<int> taken{0};  // the first signal that asked the program to end
};
SignalPipe g_signalPipe;

extern "C" void NoteEndSignal(int sig) {
    const int savedErrno = errno;
    int first = 0;
    if (!g_signalPipe.taken.compare_exchange_strong(first, sig) && first == sig) {
        // Asked twice: the signal's own action, once this handler returns.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    } else {
        const unsigned char byte = static_cast<unsigned char>(sig);
        [[maybe_unused]] ssize_t n = write(g_signalPipe.writeFd, &byte, 1);
    }
    errno = savedErrno;
}

// Closes a window as its user would close it at once.
void CloseAsTheUserWould(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();  // a message box or file dialog: as Esc
        return;
    }
    HWND hwnd = WindowTable::Instance().FromWidget(window);
    if (hwnd && TopLevelOf(hwnd) == hwnd) {
        PostMessageA(hwnd, WM_CLOSE, 0, 0);  // a dialog decides how it ends: its cancel path
        return;
    }
    window->close();
}

// Queued, so that a window that is opening has entered its modal loop before it is closed.
void CloseSoon(QWidget* window) {
    QPointer<QWidget> guard(window);
    QMetaObject::invokeMethod(
        qApp,
        [guard] {
            if (guard && guard->isVisible())
                CloseAsTheUserWould(guard);
        },
        Qt::QueuedConnection);
}

class SessionEnd : public QObject {
public:
    explicit SessionEnd(int readFd) : QObject(qApp), m_notifier(readFd, QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { OnSignalled(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                CloseSoon(widget);
        }
        return false;
    }

private:
    void OnSignalled() {
        unsigned char drained[16];
        while (read(m_notifier.socket(), drained, sizeof drained) > 0) {
        }
        if (m_bEnding)
            return;
        m_bEnding = true;
        qApp->installEventFilter(this);  // what opens from now on is closed as it opens
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                CloseSoon(window);
        }
    }

    QSocketNotifier m_notifier;
    bool m_bEnding = false;
};

bool OpenSignalPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    g_signalPipe.readFd = fds[0];
    g_signalPipe.writeFd = fds[1];
    return true;
}

void CatchUnlessIgnored(int sig) {
    struct sigaction previous {};
    sigaction(sig, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
        return;  // started under nohup or in the background: it stays ignored
    struct sigaction action {};
    action.sa_handler = &NoteEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int other : kEndSignals)
        sigaddset(&action.sa_mask, other);
    sigaction(sig, &action, nullptr);
}

}  // namespace

void WatchSessionEndSignals() {
    if (g_signalPipe.readFd >= 0 || !OpenSignalPipe())
        return;
    new SessionEnd(g_signalPipe.readFd);
    for (int sig : kEndSignals)
        CatchUnlessIgnored(sig);
}

int SessionEndSignal() {
    return g_signalPipe.taken.load();
}

void EndProcessIfSignalled() {
    const int sig = SessionEndSignal();
    if (sig == 0)
        return;
    std::fflush(nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(sig, &defaultAction, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
}

}  // namespace win32

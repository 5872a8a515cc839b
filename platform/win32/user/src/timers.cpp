// SPDX-License-Identifier: MIT
// Window timers over QTimer. One per (window, id); setting it again restarts it; a tick that
// comes while the last one is still being handled elsewhere is not queued behind it.
#include <QTimer>

#include "platform/win32/user/src/window_table.h"
#include "platform/win32/api/winbase.h"
#include "platform/win32/trace/trace.h"

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    if (hWnd == nullptr)
        win32::TraceFixme("SetTimer", "a timer without a window is not supported, returning 0");
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !record->widget)
        return 0;
    UINT period = uElapse < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : uElapse;
    QTimer*& timer = record->timers[nIDEvent];
    if (!timer) {
        timer = new QTimer(record->widget);
        timer->setTimerType(Qt::PreciseTimer);
    }
    timer->disconnect();  // a restart replaces the tick handler
    QObject::connect(timer, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc] {
        if (lpTimerFunc) {
            lpTimerFunc(hWnd, WM_TIMER, nIDEvent, GetTickCount());
        } else {
            SendMessageA(hWnd, WM_TIMER, nIDEvent, 0);
        }
    });
    timer->start(static_cast<int>(period));
    return nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record)
        return FALSE;
    auto it = record->timers.find(uIDEvent);
    if (it == record->timers.end())
        return FALSE;
    it->second->stop();
    it->second->deleteLater();  // we may be inside this timer's own tick
    record->timers.erase(it);
    return TRUE;
}

// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>
#include <csignal>

#include "cli/system/SignalWatch.h"

namespace cli {
namespace {

// What the console's handler, which runs on a thread of its own, strictly needs: the event the
// loop waits on and the signal it stands for.
HANDLE g_stopEvent = nullptr;
std::atomic<int> g_arrived{0};

// Windows ends the process once the handler of a close, logoff or shutdown returns; holding it
// here lets the loop close the ports and the tool exit with its own code first. Windows ends it
// anyway after its own few seconds.
constexpr DWORD kCloseGraceMs = 30000;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g_arrived.store(SIGINT);
            SetEvent(g_stopEvent);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            g_arrived.store(SIGTERM);
            SetEvent(g_stopEvent);
            Sleep(kCloseGraceMs);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

struct SignalWatch::State {
    bool watching = false;
};

SignalWatch::SignalWatch() : state_(std::make_unique<State>()) {
    if (g_stopEvent == nullptr)
        g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    state_->watching = g_stopEvent != nullptr && SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

SignalWatch::~SignalWatch() {
    if (state_->watching)
        SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

void SignalWatch::IgnoreBrokenPipes() {}

serial_line::WaitPoint SignalWatch::Waitable() const {
    serial_line::WaitPoint target;
    if (state_->watching)
        target.input = g_stopEvent;
    return target;
}

int SignalWatch::Take() {
    if (!state_->watching)
        return 0;
    const int signal = g_arrived.exchange(0);
    ResetEvent(g_stopEvent);
    return signal;
}

}  // namespace cli

namespace cli {

std::string SignalWatch::Describe(int signal) {
    switch (signal) {
        case SIGINT:
            return "Ctrl+C";
        case SIGTERM:
            return "the console's close, logoff or shutdown";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace cli

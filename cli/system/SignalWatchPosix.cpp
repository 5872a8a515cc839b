// SPDX-License-Identifier: MIT
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "cli/system/SignalWatch.h"

namespace cli {

struct SignalWatch::State {
    int fd = -1;
    sigset_t previous{};
};

SignalWatch::SignalWatch() : state_(std::make_unique<State>()) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &signals, &state_->previous) != 0)
        return;
    state_->fd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (state_->fd < 0)
        sigprocmask(SIG_SETMASK, &state_->previous, nullptr);
}

SignalWatch::~SignalWatch() {
    if (state_->fd < 0)
        return;
    close(state_->fd);
    sigprocmask(SIG_SETMASK, &state_->previous, nullptr);
}

void SignalWatch::IgnoreBrokenPipes() {
    signal(SIGPIPE, SIG_IGN);
}

serial_line::WaitPoint SignalWatch::Waitable() const {
    serial_line::WaitPoint target;
    target.descriptor = state_->fd;
    return target;
}

int SignalWatch::Take() {
    signalfd_siginfo info{};
    if (state_->fd < 0 || read(state_->fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return 0;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace cli

namespace cli {

std::string SignalWatch::Describe(int signal) {
    switch (signal) {
        case SIGINT:
            return "Ctrl+C (SIGINT)";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace cli

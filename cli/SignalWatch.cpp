// SPDX-License-Identifier: MIT
#include "cli/SignalWatch.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace cli {

// Blocks the three stop signals and has them read from a signalfd instead, one for each call of
// Take(); the destructor puts the earlier mask back.
SignalWatch::SignalWatch() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &signals, &previous_) != 0)
        return;
    fd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without a descriptor the signals could not be read, so they are unblocked again and end the
    // process as usual.
    if (fd_ < 0)
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

SignalWatch::~SignalWatch() {
    if (fd_ < 0)
        return;
    close(fd_);
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void SignalWatch::IgnoreBrokenPipes() {
    signal(SIGPIPE, SIG_IGN);
}

int SignalWatch::Take() {
    signalfd_siginfo info{};
    if (fd_ < 0 || read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return 0;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace cli

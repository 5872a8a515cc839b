// SPDX-License-Identifier: MIT
// The loop's sleep on Linux: one poll() over the ports' descriptors and the signal descriptor.
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/link/PortWait.h"

namespace cli {

struct PortWait::State {
    std::vector<pollfd> fds;  // the ports, in the order added, then the signals
    std::size_t ports = 0;
    int signalFd = -1;
};

PortWait::PortWait() : state_(std::make_unique<State>()) {}

PortWait::~PortWait() = default;

void PortWait::Clear() {
    *state_ = State();
}

void PortWait::WatchPort(const WaitTarget& port, bool wantsToWrite) {
    const short events = POLLIN | (wantsToWrite ? POLLOUT : 0);
    state_->fds.resize(state_->ports);  // the signals go last, at the wait
    state_->fds.push_back({port.fd, events, 0});
    ++state_->ports;
}

void PortWait::WatchSignals(const WaitTarget& signals) {
    state_->signalFd = signals.fd;
}

// A signal that interrupts the poll is no failure: the signal descriptor tells of it.
bool PortWait::Wait(int timeoutMs, std::string* error) {
    state_->fds.resize(state_->ports);
    if (state_->signalFd >= 0)
        state_->fds.push_back({state_->signalFd, POLLIN, 0});
    for (pollfd& fd : state_->fds)
        fd.revents = 0;
    if (poll(state_->fds.data(), state_->fds.size(), timeoutMs) < 0 && errno != EINTR) {
        *error = std::string("poll: ") + std::strerror(errno);
        return false;
    }
    return true;
}

unsigned PortWait::EventsOf(std::size_t port) const {
    const short revents = state_->fds[port].revents;
    return ((revents & POLLIN) ? kPortReadable : 0u) | ((revents & POLLOUT) ? kPortWritable : 0u) |
           ((revents & (POLLHUP | POLLERR)) ? kPortHungUp : 0u);
}

bool PortWait::SignalsReady() const {
    return state_->fds.size() > state_->ports && (state_->fds.back().revents & POLLIN);
}

}  // namespace cli

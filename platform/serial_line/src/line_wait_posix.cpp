// SPDX-License-Identifier: MIT
// The wait over many lines on Linux: one epoll set that the caller's changes keep up to date.
// poll() asked every terminal's driver on every turn, which at 64 ports was most of the
// program's time; epoll asks a driver only when its line stirs, and tells only those.
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/serial_line/line_wait.h"

namespace serial_line {
namespace {

uint32_t InterestOf(bool wantsToWrite) {
    return EPOLLIN | (wantsToWrite ? EPOLLOUT : 0u);
}

unsigned EventsFrom(uint32_t events) {
    return ((events & EPOLLIN) ? kLineReadable : 0u) | ((events & EPOLLOUT) ? kLineWritable : 0u) |
           ((events & (EPOLLHUP | EPOLLERR)) ? kLineHungUp : 0u);
}

}  // namespace

struct LineWait::State {
    // A point as the kernel holds it. Its events come back under `id`, never under a pointer:
    // a line closed while still in the set may be reported once more, and must find nothing.
    struct Held {
        int fd;
        uint32_t interest;
        uint64_t id;
        bool refused;  // the kernel would not take the descriptor: told as hung up
    };

    int epoll = epoll_create1(EPOLL_CLOEXEC);
    int createErrno = errno;
    std::unordered_map<const void*, Held> held;
    std::unordered_map<uint64_t, const void*> keyOfId;
    std::unordered_map<int, const void*> keyOfFd;
    std::vector<const void*> refused;  // their keys
    uint64_t nextId = 1;
    Status failed;  // a change the kernel would not make, told by the next wait
    std::vector<ReadyLine> ready;
    std::vector<epoll_event> buffer;

    ~State() {
        if (epoll >= 0)
            close(epoll);
    }

    void Forget(std::unordered_map<const void*, Held>::iterator it);
    void Drop(std::unordered_map<const void*, Held>::iterator it);
    void Add(const void* key, int fd, uint32_t interest);
};

// Forgets a point without telling the kernel: its descriptor was closed, which took it out of
// the kernel's set by itself, and the number may already name another line.
void LineWait::State::Forget(std::unordered_map<const void*, Held>::iterator it) {
    const Held& gone = it->second;
    if (gone.refused)
        refused.erase(std::find(refused.begin(), refused.end(), it->first));
    else
        keyOfId.erase(gone.id);
    keyOfFd.erase(gone.fd);
    held.erase(it);
}

void LineWait::State::Drop(std::unordered_map<const void*, Held>::iterator it) {
    if (!it->second.refused)
        epoll_ctl(epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
    Forget(it);
}

// A descriptor the kernel will not watch (closed, or no device that can be waited on) is told
// as hung up: its caller's run ends, and the other lines go on.
void LineWait::State::Add(const void* key, int fd, uint32_t interest) {
    const auto before = keyOfFd.find(fd);
    if (before != keyOfFd.end())
        Forget(held.find(before->second));  // a line closed, its number taken by this one
    epoll_event add{interest, {}};
    add.data.u64 = nextId;
    const bool taken = epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &add) == 0;
    if (!taken && errno != EBADF && errno != EPERM) {
        failed = Status{Error::kIo, errno};
        return;
    }
    held.emplace(key, Held{fd, interest, nextId, !taken});
    keyOfFd.emplace(fd, key);
    if (taken)
        keyOfId.emplace(nextId++, key);
    else
        refused.push_back(key);
}

LineWait::LineWait() : state_(std::make_unique<State>()) {}

LineWait::~LineWait() = default;

void LineWait::Set(const void* key, const WaitPoint& point, bool wantsToWrite) {
    State& state = *state_;
    const uint32_t interest = InterestOf(wantsToWrite);
    auto it = state.held.find(key);
    if (it != state.held.end() && it->second.fd == point.descriptor) {
        State::Held& held = it->second;
        if (held.interest == interest || held.refused) {
            held.interest = interest;
            return;
        }
        epoll_event change{interest, {}};
        change.data.u64 = held.id;
        if (epoll_ctl(state.epoll, EPOLL_CTL_MOD, held.fd, &change) == 0) {
            held.interest = interest;
            return;
        }
    }
    if (it != state.held.end())
        state.Drop(it);
    if (point.descriptor >= 0)  // nothing to wait on otherwise, as poll() ignores such an entry
        state.Add(key, point.descriptor, interest);
}

void LineWait::Remove(const void* key) {
    const auto it = state_->held.find(key);
    if (it != state_->held.end())
        state_->Drop(it);
}

Status LineWait::Wait(int timeoutMs) {
    State& state = *state_;
    state.ready.clear();
    if (state.epoll < 0)
        return Status{Error::kIo, state.createErrno};
    if (!state.failed.ok())
        return std::exchange(state.failed, Status{});
    // A point the kernel refused is ready now, as hung up: no reason to sleep.
    for (const void* key : state.refused) {
        state.ready.push_back({key, kLineHungUp});
        timeoutMs = 0;
    }
    state.buffer.resize(state.keyOfId.size() + 1);
    const int count = epoll_wait(state.epoll, state.buffer.data(),
                                 static_cast<int>(state.buffer.size()), timeoutMs);
    if (count < 0)
        return errno == EINTR ? Status{} : Status{Error::kIo, errno};
    for (int i = 0; i < count; ++i) {
        const epoll_event& event = state.buffer[static_cast<std::size_t>(i)];
        const auto id = state.keyOfId.find(event.data.u64);
        if (id != state.keyOfId.end())
            state.ready.push_back({id->second, EventsFrom(event.events)});
    }
    return Status{};
}

const std::vector<ReadyLine>& LineWait::Ready() const {
    return state_->ready;
}

}  // namespace serial_line

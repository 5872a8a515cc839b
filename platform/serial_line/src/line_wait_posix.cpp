// SPDX-License-Identifier: MIT
// The wait over many lines on Linux: one epoll set that keeps the points from turn to turn.
// poll() asked every terminal's driver on every turn, which at 64 ports was most of the
// program's time; epoll asks a driver only when its line stirs.
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <unordered_map>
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
        std::size_t index;  // in this turn's set
        bool watched;       // in this turn's set
    };
    struct Wanted {
        const void* key;
        int fd;
        uint32_t interest;
        bool operator==(const Wanted& other) const {
            return key == other.key && fd == other.fd && interest == other.interest;
        }
    };

    int epoll = epoll_create1(EPOLL_CLOEXEC);
    int createErrno = errno;
    std::unordered_map<const void*, Held> held;
    std::unordered_map<uint64_t, const void*> keyOfId;
    uint64_t nextId = 1;
    std::vector<Wanted> turn;
    std::vector<Wanted> settled;       // the last turn handed to the kernel
    std::vector<std::size_t> refused;  // its indices the kernel would not take
    std::vector<unsigned> events;      // by index, after the wait
    std::vector<epoll_event> buffer;

    ~State() {
        if (epoll >= 0)
            close(epoll);
    }

    void Drop(std::unordered_map<const void*, Held>::iterator it);
    Status Hand(const Wanted& wanted, std::size_t index);
    Status Settle();
};

// A point that left the set, or whose line was replaced under its key, goes before any comes:
// the descriptor it had may already name the line that takes its place. A closed descriptor
// has left the kernel's set by itself.
void LineWait::State::Drop(std::unordered_map<const void*, Held>::iterator it) {
    epoll_ctl(epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
    keyOfId.erase(it->second.id);
    held.erase(it);
}

// A descriptor the kernel will not watch (closed, or no device that can be waited on) is told
// as hung up: its caller's run ends, and the other lines go on.
Status LineWait::State::Hand(const Wanted& wanted, std::size_t index) {
    if (wanted.fd < 0)
        return Status{};  // nothing to wait on, as poll() ignores such an entry
    auto it = held.find(wanted.key);
    if (it != held.end()) {
        it->second.index = index;
        it->second.watched = true;
        if (it->second.interest == wanted.interest)
            return Status{};
        epoll_event change{wanted.interest, {}};
        change.data.u64 = it->second.id;
        if (epoll_ctl(epoll, EPOLL_CTL_MOD, wanted.fd, &change) == 0) {
            it->second.interest = wanted.interest;
            return Status{};
        }
        Drop(it);
    }
    epoll_event add{wanted.interest, {}};
    add.data.u64 = nextId;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, wanted.fd, &add) != 0) {
        if (errno != EBADF && errno != EPERM)
            return Status{Error::kIo, errno};
        refused.push_back(index);
        return Status{};
    }
    held.emplace(wanted.key, Held{wanted.fd, wanted.interest, nextId, index, true});
    keyOfId.emplace(nextId++, wanted.key);
    return Status{};
}

// Brings the kernel's set to this turn's: what left or changed its line first, then the rest.
// Most turns watch what the turn before watched, which costs a comparison.
Status LineWait::State::Settle() {
    if (turn == settled)
        return Status{};
    settled.clear();
    refused.clear();
    for (auto& entry : held)
        entry.second.watched = false;
    for (const Wanted& wanted : turn) {
        auto it = held.find(wanted.key);
        if (it == held.end())
            continue;
        if (it->second.fd == wanted.fd)
            it->second.watched = true;
        else
            Drop(it);
    }
    for (auto it = held.begin(); it != held.end();) {
        auto next = std::next(it);
        if (!it->second.watched)
            Drop(it);
        it = next;
    }
    for (std::size_t i = 0; i < turn.size(); ++i) {
        const Status status = Hand(turn[i], i);
        if (!status.ok())
            return status;
    }
    settled = turn;
    return Status{};
}

LineWait::LineWait() : state_(std::make_unique<State>()) {}

LineWait::~LineWait() = default;

void LineWait::Clear() {
    state_->turn.clear();
}

void LineWait::Watch(const void* key, const WaitPoint& point, bool wantsToWrite) {
    state_->turn.push_back({key, point.descriptor, InterestOf(wantsToWrite)});
}

Status LineWait::Wait(int timeoutMs) {
    State& state = *state_;
    if (state.epoll < 0)
        return Status{Error::kIo, state.createErrno};
    state.events.assign(state.turn.size(), 0u);
    const Status settled = state.Settle();
    if (!settled.ok())
        return settled;
    // A point the kernel refused is ready now, as hung up: no reason to sleep.
    for (std::size_t index : state.refused) {
        state.events[index] |= kLineHungUp;
        timeoutMs = 0;
    }
    state.buffer.resize(state.held.size() + 1);
    const int count = epoll_wait(state.epoll, state.buffer.data(),
                                 static_cast<int>(state.buffer.size()), timeoutMs);
    if (count < 0)
        return errno == EINTR ? Status{} : Status{Error::kIo, errno};
    for (int i = 0; i < count; ++i) {
        const auto id = state.keyOfId.find(state.buffer[static_cast<std::size_t>(i)].data.u64);
        if (id == state.keyOfId.end())
            continue;
        const State::Held& held = state.held.at(id->second);
        state.events[held.index] |= EventsFrom(state.buffer[static_cast<std::size_t>(i)].events);
    }
    return Status{};
}

unsigned LineWait::EventsOf(std::size_t index) const {
    return index < state_->events.size() ? state_->events[index] : 0u;
}

}  // namespace serial_line

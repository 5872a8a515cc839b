// SPDX-License-Identifier: MIT
// The wait over many lines on pseudo-terminals: the one line that stirred among many is told,
// lines come and go from the set, a line opened on the descriptor of one just closed is heard,
// room to write is told only while asked for, and a line that hung up or was never there ends
// the wait at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/serial_line/line.h"
#include "platform/serial_line/line_wait.h"
#include "tests/support/pty_pair.h"

namespace {

using serial_line::kLineHungUp;
using serial_line::kLineReadable;
using serial_line::kLineWritable;
using serial_line::Line;
using serial_line::LineWait;
using serial_line::Status;
using serial_test::PtyPair;
using Clock = std::chrono::steady_clock;

constexpr int kFirstPort = 120;  // COM numbers of their own, apart from the other serial tests

struct TestLine {
    explicit TestLine(int port) : pair(port) {
        Status status;
        line = Line::Open(pair.SlavePath(), &status);
        EXPECT_TRUE(line) << serial_line::StatusText(status);
    }
    PtyPair pair;
    std::unique_ptr<Line> line;
};

std::vector<std::unique_ptr<TestLine>> OpenLines(int count) {
    std::vector<std::unique_ptr<TestLine>> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::make_unique<TestLine>(kFirstPort + i));
    return lines;
}

// Puts `lines` (by index into `all`) into the wait's set, none of them with bytes to send.
void SetLines(LineWait& wait, const std::vector<std::unique_ptr<TestLine>>& all,
              const std::vector<size_t>& lines) {
    for (size_t i : lines)
        wait.Set(all[i].get(), all[i]->line->Waitable(), false);
}

void WaitOk(LineWait& wait, int timeoutMs) {
    const Status status = wait.Wait(timeoutMs);
    EXPECT_TRUE(status.ok()) << serial_line::StatusText(status);
}

// The lines (by index into `all`) the last wait told, each to have input, in order.
std::vector<size_t> Ready(const LineWait& wait, const std::vector<std::unique_ptr<TestLine>>& all) {
    std::vector<size_t> ready;
    for (const serial_line::ReadyLine& told : wait.Ready()) {
        size_t index = 0;
        while (index < all.size() && all[index].get() != told.key)
            ++index;
        EXPECT_LT(index, all.size()) << "a key that was never set";
        EXPECT_EQ(told.events, kLineReadable) << "line " << index;
        ready.push_back(index);
    }
    std::sort(ready.begin(), ready.end());
    return ready;
}

unsigned EventsOf(const LineWait& wait, const void* key) {
    unsigned events = 0;
    for (const serial_line::ReadyLine& told : wait.Ready()) {
        if (told.key != key)
            continue;
        EXPECT_EQ(events, 0u) << "a key told twice";
        events = told.events;
    }
    return events;
}

void Drain(Line& line) {
    unsigned char buffer[64];
    size_t got = 0;
    line.ReadQueued(buffer, sizeof buffer, &got);
}

std::vector<size_t> Indices(size_t count) {
    std::vector<size_t> indices;
    for (size_t i = 0; i < count; ++i)
        indices.push_back(i);
    return indices;
}

// The set is made once; every wait after that tells the lines that stirred and no other.
TEST(LineWaitTest, OnlyTheLinesThatStirredAmongManyAreTold) {
    auto lines = OpenLines(40);
    LineWait wait;
    SetLines(wait, lines, Indices(lines.size()));
    ASSERT_TRUE(lines[27]->pair.Send({0x55}));
    WaitOk(wait, 5000);
    EXPECT_EQ(Ready(wait, lines), (std::vector<size_t>{27}));
    Drain(*lines[27]->line);
    ASSERT_TRUE(lines[3]->pair.Send({0x01}));
    ASSERT_TRUE(lines[39]->pair.Send({0x02}));
    const auto until = Clock::now() + std::chrono::seconds(5);
    std::vector<size_t> ready;
    while (ready.size() < 2 && Clock::now() < until) {  // the two bytes may come a wait apart
        SetLines(wait, lines, {3, 39});                 // a point set again as it was: no change
        WaitOk(wait, 5000);
        ready = Ready(wait, lines);
    }
    EXPECT_EQ(ready, (std::vector<size_t>{3, 39}));
    Drain(*lines[3]->line);
    Drain(*lines[39]->line);
    WaitOk(wait, 0);
    EXPECT_TRUE(Ready(wait, lines).empty());
}

TEST(LineWaitTest, ALineTakenOutIsNotToldAndIsHeardAgainOnceBack) {
    auto lines = OpenLines(3);
    LineWait wait;
    SetLines(wait, lines, {0, 1, 2});
    WaitOk(wait, 0);
    wait.Remove(lines[1].get());
    wait.Remove(lines[1].get());  // taking out what is not there changes nothing
    ASSERT_TRUE(lines[1]->pair.Send({0x55}));
    WaitOk(wait, 50);
    EXPECT_TRUE(Ready(wait, lines).empty());
    SetLines(wait, lines, {1});
    WaitOk(wait, 5000);
    EXPECT_EQ(Ready(wait, lines), (std::vector<size_t>{1}));
}

// The kernel forgets a closed descriptor by itself, and the line opened next gets its number:
// whether the old line was taken out first under the same key, or is still in the set under a
// key of its own, the new line must be heard and the old one never told again.
TEST(LineWaitTest, ALineOpenedOnTheDescriptorOfOneJustClosedIsHeard) {
    for (bool takenOutFirst : {true, false}) {
        auto lines = OpenLines(2);
        LineWait wait;
        SetLines(wait, lines, {0, 1});
        ASSERT_TRUE(wait.Wait(0).ok());
        const int descriptor = lines[0]->line->Waitable().descriptor;
        lines[0]->line.reset();
        if (takenOutFirst)
            wait.Remove(lines[0].get());
        Status status;
        std::unique_ptr<Line> reopened = Line::Open(lines[0]->pair.SlavePath(), &status);
        ASSERT_TRUE(reopened) << serial_line::StatusText(status);
        ASSERT_EQ(reopened->Waitable().descriptor, descriptor) << "the case needs the same number";
        const void* key = takenOutFirst ? static_cast<const void*>(lines[0].get()) : &reopened;
        wait.Set(key, reopened->Waitable(), false);
        if (!takenOutFirst)
            wait.Remove(lines[0].get());  // too late: the new line has the number now
        ASSERT_TRUE(lines[0]->pair.Send({0x55}));
        ASSERT_TRUE(wait.Wait(5000).ok());
        ASSERT_EQ(wait.Ready().size(), 1u) << takenOutFirst;
        EXPECT_EQ(wait.Ready()[0].key, key) << takenOutFirst;
        EXPECT_EQ(wait.Ready()[0].events, kLineReadable) << takenOutFirst;
        EXPECT_EQ(EventsOf(wait, lines[1].get()), 0u) << takenOutFirst;
    }
}

TEST(LineWaitTest, RoomToWriteIsToldOnlyWhileAskedFor) {
    auto lines = OpenLines(1);
    Line& line = *lines[0]->line;
    LineWait wait;
    for (bool wantsToWrite : {false, true, false}) {
        wait.Set(&line, line.Waitable(), wantsToWrite);
        ASSERT_TRUE(wait.Wait(wantsToWrite ? 5000 : 50).ok());
        EXPECT_EQ(EventsOf(wait, &line), wantsToWrite ? kLineWritable : 0u) << wantsToWrite;
    }
}

// Neither may leave the caller asleep: a line that hung up stays ready, and a descriptor the
// system cannot wait on counts as a line that hung up until it is taken out.
TEST(LineWaitTest, AHungUpLineOrADescriptorThatIsNoneEndsTheWaitAtOnce) {
    auto lines = OpenLines(2);
    LineWait wait;  // its own descriptor first: the closed one's number must stay free
    lines[0]->pair.CloseMaster();
    const int closed = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(closed, 0);
    close(closed);
    serial_line::WaitPoint gone;
    gone.descriptor = closed;
    serial_line::WaitPoint nothing;  // no descriptor at all: never ready
    wait.Set(lines[0]->line.get(), lines[0]->line->Waitable(), false);
    wait.Set(&gone, gone, false);
    wait.Set(&nothing, nothing, false);
    wait.Set(lines[1]->line.get(), lines[1]->line->Waitable(), false);
    for (int turn = 0; turn < 2; ++turn) {  // the second wait the same as the first
        const auto start = Clock::now();
        ASSERT_TRUE(wait.Wait(20000).ok());
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(EventsOf(wait, lines[0]->line.get()) & kLineHungUp) << turn;
        EXPECT_EQ(EventsOf(wait, &gone), kLineHungUp) << turn;
        EXPECT_EQ(EventsOf(wait, &nothing), 0u) << turn;
        EXPECT_EQ(EventsOf(wait, lines[1]->line.get()), 0u) << turn;
    }
    wait.Remove(lines[0]->line.get());
    wait.Remove(&gone);
    const auto start = Clock::now();
    ASSERT_TRUE(wait.Wait(50).ok());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_TRUE(wait.Ready().empty());
}

}  // namespace

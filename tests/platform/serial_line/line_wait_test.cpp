// SPDX-License-Identifier: MIT
// The wait over many lines on pseudo-terminals: the one line that stirred among many is told,
// lines come and go between turns, a line opened on the descriptor of one just closed is heard,
// room to write is told only while asked for, and a line that hung up or was never there ends
// the wait at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// One turn over `lines` (by index into `all`), none of them with bytes to send.
void Turn(LineWait& wait, const std::vector<std::unique_ptr<TestLine>>& all,
          const std::vector<size_t>& lines, int timeoutMs) {
    wait.Clear();
    for (size_t i : lines)
        wait.Watch(all[i]->line.get(), all[i]->line->Waitable(), false);
    const Status status = wait.Wait(timeoutMs);
    EXPECT_TRUE(status.ok()) << serial_line::StatusText(status);
}

std::vector<size_t> Ready(const LineWait& wait, size_t count) {
    std::vector<size_t> ready;
    for (size_t i = 0; i < count; ++i) {
        if (wait.EventsOf(i) != 0) {
            EXPECT_EQ(wait.EventsOf(i), kLineReadable) << "line " << i;
            ready.push_back(i);
        }
    }
    return ready;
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

TEST(LineWaitTest, OnlyTheLinesThatStirredAmongManyAreTold) {
    auto lines = OpenLines(40);
    LineWait wait;
    const std::vector<size_t> all = Indices(lines.size());
    ASSERT_TRUE(lines[27]->pair.Send({0x55}));
    Turn(wait, lines, all, 5000);
    EXPECT_EQ(Ready(wait, lines.size()), (std::vector<size_t>{27}));
    Drain(*lines[27]->line);
    ASSERT_TRUE(lines[3]->pair.Send({0x01}));
    ASSERT_TRUE(lines[39]->pair.Send({0x02}));
    const auto until = Clock::now() + std::chrono::seconds(5);
    std::vector<size_t> ready;
    while (ready.size() < 2 && Clock::now() < until) {  // the two bytes may come a turn apart
        Turn(wait, lines, all, 5000);
        ready = Ready(wait, lines.size());
    }
    EXPECT_EQ(ready, (std::vector<size_t>{3, 39}));
    Drain(*lines[3]->line);
    Drain(*lines[39]->line);
    Turn(wait, lines, all, 0);
    EXPECT_TRUE(Ready(wait, lines.size()).empty());
}

TEST(LineWaitTest, LinesLeftOutOfATurnAreNotToldAndAreHeardAgainOnceBack) {
    auto lines = OpenLines(3);
    LineWait wait;
    Turn(wait, lines, {0, 1, 2}, 0);
    ASSERT_TRUE(lines[1]->pair.Send({0x55}));
    Turn(wait, lines, {0, 2}, 50);
    EXPECT_TRUE(Ready(wait, 2).empty());
    Turn(wait, lines, {2, 1, 0}, 5000);
    EXPECT_EQ(Ready(wait, 3), (std::vector<size_t>{1}));  // line 1 is second this turn
}

// The kernel forgets a closed descriptor by itself; the line opened next gets its number, and
// the wait must hand it over as new (it comes under a key of its own) rather than drop it with
// the old one.
TEST(LineWaitTest, ALineOpenedOnTheDescriptorOfOneJustClosedIsHeard) {
    auto lines = OpenLines(2);
    LineWait wait;
    wait.Watch(lines[0].get(), lines[0]->line->Waitable(), false);
    wait.Watch(lines[1].get(), lines[1]->line->Waitable(), false);
    ASSERT_TRUE(wait.Wait(0).ok());
    const int descriptor = lines[0]->line->Waitable().descriptor;
    lines[0]->line.reset();
    Status status;
    std::unique_ptr<Line> reopened = Line::Open(lines[0]->pair.SlavePath(), &status);
    ASSERT_TRUE(reopened) << serial_line::StatusText(status);
    ASSERT_EQ(reopened->Waitable().descriptor, descriptor) << "the case needs the same number";
    ASSERT_TRUE(lines[0]->pair.Send({0x55}));
    wait.Clear();
    wait.Watch(lines[1].get(), lines[1]->line->Waitable(), false);
    wait.Watch(&reopened, reopened->Waitable(), false);
    ASSERT_TRUE(wait.Wait(5000).ok());
    EXPECT_EQ(wait.EventsOf(0), 0u);
    EXPECT_EQ(wait.EventsOf(1), kLineReadable);
}

TEST(LineWaitTest, RoomToWriteIsToldOnlyWhileAskedFor) {
    auto lines = OpenLines(1);
    Line& line = *lines[0]->line;
    LineWait wait;
    for (bool wantsToWrite : {false, true, false}) {
        wait.Clear();
        wait.Watch(&line, line.Waitable(), wantsToWrite);
        ASSERT_TRUE(wait.Wait(wantsToWrite ? 5000 : 50).ok());
        EXPECT_EQ(wait.EventsOf(0), wantsToWrite ? kLineWritable : 0u) << wantsToWrite;
    }
}

// Neither may leave the caller asleep: a line that hung up stays ready, and a descriptor the
// system cannot wait on counts as a line that hung up.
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
    wait.Watch(lines[0]->line.get(), lines[0]->line->Waitable(), false);
    wait.Watch(&gone, gone, false);
    wait.Watch(&nothing, nothing, false);
    wait.Watch(lines[1]->line.get(), lines[1]->line->Waitable(), false);
    for (int turn = 0; turn < 2; ++turn) {  // the second turn the same as the first
        const auto start = Clock::now();
        ASSERT_TRUE(wait.Wait(20000).ok());
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
        EXPECT_TRUE(wait.EventsOf(0) & kLineHungUp) << turn;
        EXPECT_EQ(wait.EventsOf(1), kLineHungUp) << turn;
        EXPECT_EQ(wait.EventsOf(2), 0u) << turn;
        EXPECT_EQ(wait.EventsOf(3), 0u) << turn;
    }
}

}  // namespace

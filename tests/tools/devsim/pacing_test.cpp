// SPDX-License-Identifier: MIT
// With pacing on, a pty takes as long as a real line: 10 bit times per byte, both ways.

#include <gtest/gtest.h>

#include <random>

#include "tests/tools/devsim/devsim_fixture.h"
#include "tools/devsim/pacer.h"

namespace devsim_test {
namespace {

constexpr int kBaud = 2400;  // slow, so that line time dwarfs the pty's own
constexpr double kByteMs = 10.0 * 1000.0 / kBaud;

TEST(LinePacer, StacksArrivalsOneByteTimeApart) {
    devsim::LinePacer pacer(kBaud);
    const auto start = devsim::Clock::now();
    const auto first = pacer.Arrival(start);
    const auto second = pacer.Arrival(start);  // read at once with the first
    EXPECT_EQ(first - start, pacer.byte_time());
    EXPECT_EQ(second - first, pacer.byte_time());
    const auto later = start + std::chrono::seconds(1);
    EXPECT_EQ(pacer.Arrival(later) - later, pacer.byte_time()) << "an idle line starts afresh";
    EXPECT_FALSE(devsim::LinePacer(0).enabled());
}

TEST_F(DevsimTest, PacedGreetingTakesItsLineTime) {
    devsim::Options options;
    options.pace_baud = kBaud;
    Start(options);
    const auto sent = std::chrono::steady_clock::now();
    const Bytes greeting = Greet();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(IsDeviceFrame(greeting));
    // The sync byte's own time, then 35 bytes; a loose margin for the clock's grain.
    EXPECT_GE(took.count(), 0.9 * 36 * kByteMs);
}

TEST_F(DevsimTest, PacedHostFrameArrivesOverItsLineTime) {
    devsim::Options options;
    options.pace_baud = kBaud;
    Start(options);
    ASSERT_TRUE(IsDeviceFrame(Greet()));
    ASSERT_TRUE(IsDeviceFrame(host().Exchange(kSetup1)));  // written in one go
    const devsim::FrameRecord frame = WaitForReport(1).downloads.back().frames[0];
    EXPECT_GE(frame.time_ms - frame.first_ms, 0.99 * 13 * kByteMs);
}

// Lines simulated side by side run out of step: each reply is held back a random time below the
// jitter, drawn from the simulator's seed; and every paced byte's lateness is recorded.
TEST_F(DevsimTest, PacedReplyIsHeldBackByItsSeedsDrawAndEveryByteIsTimed) {
    devsim::Options options;
    options.pace_baud = kBaud;
    options.reply_jitter = std::chrono::milliseconds(20);
    options.seed = 7;
    Start(options);
    const Bytes greeting = Greet();
    ASSERT_TRUE(IsDeviceFrame(greeting));
    const devsim::Download download = WaitForReplies(1);
    const devsim::Report report = sim().Snapshot();  // the lateness goes in with the reply
    ASSERT_FALSE(download.sync_ms.empty());
    const double first = static_cast<double>(std::minstd_rand(7)() % 20000) / 1000;
    const double began =
        download.replies[0].time_ms - static_cast<double>(greeting.size()) * kByteMs;
    EXPECT_GE(began - download.sync_ms[0], 0.99 * first);  // a sleep never ends early
    EXPECT_GE(report.pace_late_ms.size(), greeting.size());
    for (double late : report.pace_late_ms)
        EXPECT_GE(late, 0.0);
}

}  // namespace
}  // namespace devsim_test

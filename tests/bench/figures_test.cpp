// SPDX-License-Identifier: MIT
// The benchmark's arithmetic on a small download laid out by hand, one byte taking 1 ms:
//   syncs at 10..40; greeting done at 50; frame 0 (3 bytes) 50.2-53.2; the device thinks 1 ms;
//   reply 1 (2 bytes) 54.2-56.2; a stray sync 56.2-57.2; frame 1 (2 bytes) 57.2-59.2; the device
//   waits 2 ms; the final reply 61.2-63.2; the closing frame (2 bytes) 63.5-65.5; box at 64.0.
#include <gtest/gtest.h>

#include "bench/run_figures.h"
#include "bench/stats.h"

namespace {

// Checks the run figures and the sample statistics against numbers worked out by hand. Two small
// builders turn a time and a byte count into a frame or reply record filled with zeros, so the
// expected values rest on times and sizes alone. The paced tests each take a fresh copy of one
// hand-laid record and may alter it before the figures are computed; the unpaced and empty cases
// start from a default record.
devsim::FrameRecord Frame(double first, double last, size_t bytes) {
    devsim::FrameRecord frame;
    frame.first_ms = first;
    frame.time_ms = last;
    frame.bytes.assign(bytes, 0);
    return frame;
}

devsim::ReplyRecord Reply(double done, size_t bytes) {
    devsim::ReplyRecord reply;
    reply.time_ms = done;
    reply.written.assign(bytes, 0);
    return reply;
}

bench::RunRecord PacedRun() {
    bench::RunRecord record;
    record.byteMs = 1.0;
    record.setup.syncsBeforeGreeting = 4;
    devsim::Download& d = record.download;
    // The sync at 57.2 comes after the greeting, so it counts as line time but must stay out of
    // the sync periods.
    d.sync_ms = {10, 20, 30, 40, 57.2};
    d.replies = {Reply(50, 5), Reply(56.2, 2), Reply(63.2, 2)};
    // Arrival of a frame's first byte is one byte time after it began.
    d.frames = {Frame(51.2, 53.2, 3), Frame(58.2, 59.2, 2), Frame(64.5, 65.5, 2)};
    record.boxMs = 64.0;
    return record;
}

TEST(RunFigures, PacedRunSplitsIntoLineDeviceAndHost) {
    const bench::RunFigures f = bench::ComputeFigures(PacedRun());
    EXPECT_EQ(f.lineBytes, 12u) << "7 frame bytes, the stray sync, 4 reply bytes; no greeting";
    EXPECT_DOUBLE_EQ(f.lineMs, 12.0);
    // Frame 0 ends at 53.2 and reply 1 begins at 56.2 - 2 = 54.2; frame 1 ends at 59.2 and the
    // final reply begins at 61.2.
    EXPECT_NEAR(f.deviceMs, 3.0, 1e-9) << "1 ms before reply 1, 2 ms before the final reply";
    EXPECT_NEAR(f.limitMs, 15.0, 1e-9);
    EXPECT_NEAR(f.boxLatencyMs, 0.5, 1e-9) << "the box opened 0.5 ms after the closing write";
    // 65.5 - 50.2 = 15.3, plus the 0.5 of box latency.
    EXPECT_NEAR(f.elapsedMs, 15.8, 1e-9) << "from 50.2 to the closing arrival plus the box";
    EXPECT_NEAR(f.ratio, 15.8 / 15.0, 1e-9);
    ASSERT_EQ(f.turnaroundsMs.size(), 3u);
    EXPECT_NEAR(f.turnaroundsMs[0], 0.2, 1e-9);
    EXPECT_NEAR(f.turnaroundsMs[1], 0.0, 1e-9) << "the stray sync held the line, not the host";
    EXPECT_NEAR(f.turnaroundsMs[2], 0.3, 1e-9);
}

TEST(RunFigures, SyncPeriodsLeaveOutTheFirstSyncAndThoseAfterTheGreeting) {
    const bench::RunFigures f = bench::ComputeFigures(PacedRun());
    // The gaps are 10, 10, 10 and 17.2; the one after the first sync and the one across the
    // greeting are dropped.
    EXPECT_EQ(f.syncPeriodsMs, (std::vector<double>{10, 10}));
}

TEST(RunFigures, ABoxBeforeTheDeviceReadTheClosingFrameEndsAtItsArrival) {
    bench::RunRecord record = PacedRun();
    // This is before the closing frame even began at 63.5, so a plain difference would be -0.5;
    // the latency stops at zero instead.
    record.boxMs = 63.0;
    const bench::RunFigures f = bench::ComputeFigures(record);
    EXPECT_DOUBLE_EQ(f.boxLatencyMs, 0.0);
    EXPECT_NEAR(f.elapsedMs, 65.5 - 50.2, 1e-9);
}

TEST(RunFigures, UnpacedRunHasNoLimitAndTurnaroundsFromReplyToFrame) {
    bench::RunRecord record;
    record.download.replies = {Reply(1.0, 35), Reply(1.5, 10)};
    record.download.frames = {Frame(1.25, 1.25, 14), Frame(1.75, 1.75, 8)};
    record.boxMs = 2.0;
    const bench::RunFigures f = bench::ComputeFigures(record);
    EXPECT_DOUBLE_EQ(f.ratio, 0.0);
    EXPECT_DOUBLE_EQ(f.lineMs, 0.0);
    EXPECT_NEAR(f.deviceMs, 0.25, 1e-9);
    // 1.25 - 1.0 and 1.75 - 1.5; these times are exact in binary, so the vectors can be compared
    // without a tolerance.
    EXPECT_EQ(f.turnaroundsMs, (std::vector<double>{0.25, 0.25}));
    EXPECT_DOUBLE_EQ(f.elapsedMs, 0.75);
}

TEST(RunFigures, NoFrameGivesNoFigures) {
    const bench::RunFigures f = bench::ComputeFigures(bench::RunRecord{});
    EXPECT_DOUBLE_EQ(f.elapsedMs, 0.0);
    EXPECT_TRUE(f.turnaroundsMs.empty());
}

TEST(Stats, PercentilesByNearestRank) {
    const std::vector<double> sample = {5, 1, 4, 2, 3};
    struct Case {
        double percent;
        // With five values the rank is percent / 100 * 5 rounded up: 20 gives rank 1, 21 gives
        // 1.05 and so rank 2. Percent 0 still yields the smallest value, and the sample is
        // unsorted on purpose.
        double expected;
    } cases[] = {{0, 1}, {20, 1}, {21, 2}, {50, 3}, {99, 5}, {100, 5}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(bench::Percentile(sample, c.percent), c.expected) << c.percent;
    }
    EXPECT_DOUBLE_EQ(bench::Percentile({}, 50), 0.0);
    EXPECT_DOUBLE_EQ(bench::Minimum(sample), 1.0);
    EXPECT_DOUBLE_EQ(bench::Maximum(sample), 5.0);
    EXPECT_DOUBLE_EQ(bench::Mean(sample), 3.0);
    EXPECT_DOUBLE_EQ(bench::Mean({}), 0.0);
}

}  // namespace

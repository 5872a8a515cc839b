// SPDX-License-Identifier: MIT
// Boards one after another in one fixture (--boards): each takes one download, the next is in
// after the gap, the misbehaviours go to the boards chosen, and a flashed board's program talks.

#include <gtest/gtest.h>

#include "tests/tools/devsim/devsim_fixture.h"

namespace devsim_test {
namespace {

using devsim::Options;

const Bytes kImage = TestImage(900);
constexpr auto kGap = 300ms;

Options Line(int boards) {
    Options options;
    options.boards = boards;
    options.gap = kGap;
    return options;
}

class ProductionLine : public DevsimTest {
protected:
    devsim::BoardRecord WaitForBoardEnd(int number) {
        EXPECT_TRUE(sim().WaitUntil(
            [number](const devsim::Report& r) {
                return static_cast<int>(r.boards.size()) >= number &&
                       r.boards[static_cast<size_t>(number - 1)].ended;
            },
            kFrameTimeout))
            << "board " << number;
        return sim().Snapshot().boards.at(static_cast<size_t>(number - 1));
    }

    // Syncs every 10 ms, as a host waiting for the next board does, until a greeting comes.
    Bytes SyncUntilGreeted(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            host().SendSync();
            Bytes frame = host().ReadFrame(10ms);
            if (!frame.empty()) {
                return frame;
            }
        }
        return {};
    }
};

TEST_F(ProductionLine, EachBoardTakesOneDownloadAndTheNextIsInAfterTheGap) {
    Start(Line(2));
    RunDownload(kImage);
    const devsim::BoardRecord first = WaitForBoardEnd(1);
    EXPECT_TRUE(first.completed);

    // The flashed board does not greet again: sync bytes during the gap find no boot loader.
    const auto ended = std::chrono::steady_clock::now();
    const Bytes greeting = SyncUntilGreeted(2s);
    ASSERT_EQ(greeting.size(), 35u);
    EXPECT_GE(std::chrono::steady_clock::now() - ended, kGap - 20ms);

    const devsim::Report report = sim().Snapshot();
    ASSERT_EQ(report.boards.size(), 2u);
    EXPECT_NEAR(report.boards[1].inserted_ms - first.ended_ms, 300, 1);
    EXPECT_EQ(report.boards[0].download, 0);
    EXPECT_EQ(report.boards[1].download, 1);
    EXPECT_EQ(report.boards[0].stray_host_bytes, 0);
}

TEST_F(ProductionLine, MisbehaviourGoesToTheBoardsChosenAndTheHostGivingUpEndsTheBoard) {
    Options options = Line(2);
    options.refuse_blocks.numbers = {3};
    options.misbehaving_boards.numbers = {1};
    Start(options);
    ASSERT_EQ(Greet().size(), 35u);
    ExchangeAll(HandshakeFrames());
    std::vector<Bytes> data = DataFrames(kImage);
    data.resize(4);
    EXPECT_EQ(ExchangeAll(data).back()[5], 0x81);
    host().SendSync();  // the host gives up on board 1
    const devsim::BoardRecord first = WaitForBoardEnd(1);
    EXPECT_TRUE(first.misbehaving);
    EXPECT_FALSE(first.completed);
    EXPECT_EQ(sim().Snapshot().downloads[0].end, devsim::EndReason::kHostGaveUp);

    ASSERT_EQ(SyncUntilGreeted(2s).size(), 35u);
    ExchangeAll(HandshakeFrames());
    for (const Bytes& frame : DataFrames(kImage)) {
        ASSERT_NE(host().Exchange(frame)[5], 0x81) << "board 2 behaves";
    }
    EXPECT_FALSE(sim().Snapshot().boards[1].misbehaving);
}

TEST_F(ProductionLine, AFlashedBoardsProgramTalksUntilItIsTakenOut) {
    Options options = Line(2);
    options.gap = 450ms;
    options.chatter = {'h', 'i', '\r', '\n'};
    options.chatter_period = 100ms;
    Start(options);
    RunDownload(kImage);
    WaitForBoardEnd(1);
    // At 100, 200, 300 and 400 ms after the closing frame; at 450 ms the board is out.
    const Bytes heard = host().ReadUntilQuiet(300ms);
    Bytes expected;
    for (int i = 0; i < 4; ++i) {
        expected.insert(expected.end(), options.chatter.begin(), options.chatter.end());
    }
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(sim().Snapshot().boards[0].chatter_writes, 4);
}

}  // namespace
}  // namespace devsim_test

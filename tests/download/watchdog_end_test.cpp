// SPDX-License-Identifier: MIT
// Runs that end by the idle watchdog, about ten seconds after the last frame went out: success
// only when the device echoed the sum of every block, the last one included.
#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

#include <algorithm>
#include <functional>

using namespace hostframes;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

constexpr int kWatchdogEndMs = 40000;  // generous: the watchdog itself needs about 10 s

}  // namespace

class WatchdogEnd : public DownloadTest {
protected:
    // Starts the device and a run of `image`, and waits for the run's one box.
    void RunUntilTheBox(const devsim::Options& options, DownloadDialog& dlg,
                        const std::vector<uint8_t>& image) {
        StartDevice(options);
        RunModal(dlg, [&] {
            RecordProgress(dlg);
            StartRun(dlg, image);
            ASSERT_TRUE(WaitForBox(1, kWatchdogEndMs));
            m_statusAtEnd = StatusText(dlg);
            m_timersAtEnd = LiveTimers(dlg);
            m_startEnabledAtEnd = Enabled(dlg, IDC_BTN_START);
        });
        ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    }

    // The texts of the end, and the dialog idle afterwards.
    void ExpectEndedWith(DownloadDialog& dlg, const std::string& status, const std::string& box) {
        EXPECT_EQ(m_statusAtEnd, status);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{box});
        EXPECT_EQ(m_timersAtEnd, 0u);
        EXPECT_TRUE(m_startEnabledAtEnd);
        EXPECT_FALSE(dlg.m_bRunning);
        ASSERT_EQ(m_boxes->Boxes().size(), 1u);
        EXPECT_EQ(m_boxes->Boxes()[0].buttons, std::vector<std::string>{"确定"});
    }

    // Progress follows the bytes sent at every tick (bytes x 100 / 5120: the whole part of 2.5 k
    // after k blocks); it reaches 100 while the watchdog counts and the stop puts it back to 0.
    void ExpectProgressFollowedTheBlocks() {
        ASSERT_GE(m_progress.size(), 2u);
        EXPECT_EQ(m_progress.back(), 0) << "the stop resets the bar";
        std::vector<int> during(m_progress.begin(), m_progress.end() - 1);
        EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
        EXPECT_EQ(during.back(), 100);
        for (size_t i = 0; i < during.size(); ++i) {
            DWORD sent = m_progressBytesSent[i];
            EXPECT_EQ(sent % 128, 0u);
            int blocks = static_cast<int>(sent / 128);
            EXPECT_EQ(during[i], blocks * 5 / 2) << "after " << blocks << " blocks";
        }
    }

    std::string m_statusAtEnd;
    size_t m_timersAtEnd = 0;
    bool m_startEnabledAtEnd = false;
};

// The device confirmed the last block, but its line went away before the closing frame could
// be written: a success all the same, reported by the watchdog with the shorter status text.
TEST_F(WatchdogEnd, ClosingFrameThatCannotBeWrittenEndsAsASuccessByTheWatchdog) {
    devsim::Options options;
    options.final_frame = false;
    options.reply_delay = std::chrono::milliseconds(15);  // progress ticks between the blocks
    options.stall.numbers = {48};                         // the last echo comes late
    options.stall_time = std::chrono::milliseconds(300);
    std::vector<uint8_t> image = Pattern(1000);
    StartDevice(options);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        RecordProgress(dlg);
        StartRun(dlg, image);
        ASSERT_TRUE(PumpUntil([&] { return DataFramesOf(HostFrames()).size() == 40; }, 20000));
        ASSERT_TRUE(HoldUntilTheWorkerHasReply(dlg, 48));
        m_device->Stop();  // the line hangs up with the echo already read
        ASSERT_TRUE(WaitForBox(1, kWatchdogEndMs));
        m_statusAtEnd = StatusText(dlg);
        m_timersAtEnd = LiveTimers(dlg);
        m_startEnabledAtEnd = Enabled(dlg, IDC_BTN_START);
    });

    ExpectEndedWith(dlg, "下载完成！", "下载完成！校验无误！");
    ExpectHandshakeAndBlocksOnly(HostFrames(), image, 40);  // the closing frame never arrived
    EXPECT_EQ(LastDownload().blocks_stored, 40);
    EXPECT_EQ(LastDownload().image, Padded(image));
    ExpectProgressFollowedTheBlocks();
}

// A block refused in the middle is never sent again; the watchdog ends the run as a failure.
TEST_F(WatchdogEnd, RefusedBlockInTheMiddleIsAFailure) {
    devsim::Options options;
    options.refuse_blocks.numbers = {20};
    std::vector<uint8_t> image = Pattern(5120);
    DownloadDialog dlg;
    RunUntilTheBox(options, dlg, image);

    ExpectEndedWith(dlg, "flash下载失败！", "flash下载失败！！");
    ExpectHandshakeAndBlocksOnly(HostFrames(), image, 21);
    EXPECT_EQ(LastDownload().blocks_stored, 20);
    EXPECT_EQ(dlg.m_nBytesSent, 21u * 128);
}

struct UnconfirmedLastBlock {
    const char* name;
    std::function<void(devsim::Options&)> misbehave;
};

// Named in test listings by its name alone.
inline void PrintTo(const UnconfirmedLastBlock& c, std::ostream* out) {
    *out << c.name;
}

class LastBlockNotConfirmed : public WatchdogEnd,
                              public testing::WithParamInterface<UnconfirmedLastBlock> {};

// All 5120 bytes went out, but the device did not confirm the last block: a failure, even
// though it sends one more frame afterwards.
TEST_P(LastBlockNotConfirmed, IsAFailureAlthoughEveryByteWasSent) {
    devsim::Options options;
    GetParam().misbehave(options);
    std::vector<uint8_t> image = Pattern(5120);
    DownloadDialog dlg;
    RunUntilTheBox(options, dlg, image);

    ExpectEndedWith(dlg, "flash下载失败！", "flash下载失败！！");
    EXPECT_EQ(dlg.m_nBytesSent, 5120u);
    ExpectHandshakeAndBlocksOnly(HostFrames(), image, 40);  // no closing frame
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LastBlockNotConfirmed,
    testing::Values(
        UnconfirmedLastBlock{"Refused", [](devsim::Options& o) { o.refuse_blocks.numbers = {39}; }},
        UnconfirmedLastBlock{"Damaged", [](devsim::Options& o) { o.bad_checksum.numbers = {48}; }},
        // The refusal, then a copy of it in a later chunk: a further device frame does not make
        // the refused block a confirmed one.
        UnconfirmedLastBlock{"RefusedThenAnotherFrame",
                             [](devsim::Options& o) {
                                 o.refuse_blocks.numbers = {39};
                                 o.doubled.numbers = {48};
                                 o.split.numbers = {48};
                                 o.split_at = 10;  // one whole frame, then its copy
                                 o.split_gap = std::chrono::milliseconds(50);
                             }}),
    [](const testing::TestParamInfo<UnconfirmedLastBlock>& info) { return info.param.name; });

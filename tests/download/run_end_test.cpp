// SPDX-License-Identifier: MIT
// The end of a complete run: the device's answer to the 40th data frame, whole and echoing the
// block sum, is answered at once with the closing frame, and the run ends with its success
// texts. However that answer arrived, and whatever the device does after it, the outcome and
// its timing stay the same.
#include <string>
#include <tuple>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using namespace hostframes;
using testsupport::RunModal;

namespace {

constexpr int kLastEcho = 48;             // the device's reply to the 40th data frame
constexpr size_t kAnswerBytes = 10;       // a device answer: length value 8
constexpr int kWatchdogMs = 10000;        // the least time the watchdog could take
constexpr int kFrameAfterDelayMs = 1000;  // a device that sends one more frame waits this long

devsim::Options DeviceAfterTheLastEcho(bool bFrameAfter) {
    devsim::Options options;
    options.final_frame = bFrameAfter;
    options.final_delay = std::chrono::milliseconds(kFrameAfterDelayMs);
    return options;
}

}  // namespace

class RunEnd : public DownloadTest {
protected:
    void RunToTheEnd(const devsim::Options& options, const std::vector<uint8_t>& image) {
        StartDevice(options);
        DownloadDialog dlg;
        RunModal(dlg, [&] {
            StartRun(dlg, image);
            ASSERT_TRUE(WaitForBox(1, 30000));
            m_statusAtEnd = StatusText(dlg);
            ExpectIdle(dlg);
        });
        ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    }

    // The closing frame follows the last echo at once: long before the watchdog could have
    // ended the run, and before a further device frame could have prompted it.
    void ExpectClosedAtOnce(const std::vector<uint8_t>& image) {
        EXPECT_EQ(m_statusAtEnd, "下载完成！校验无误！");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"下载完成！校验无误！"});
        Frames frames = HostFrames();
        ExpectHandshake(frames);
        ExpectDataFrames(frames, Padded(image));
        ASSERT_EQ(frames.size(), kHandshakeFrames + 41);
        EXPECT_EQ(frames.back(), kFinish);
        devsim::Download d = LastDownload();
        EXPECT_TRUE(d.completed);
        EXPECT_EQ(d.image, Padded(image));
        EXPECT_TRUE(d.violations.empty()) << d.violations[0].detail;
        ASSERT_EQ(d.replies.size(), static_cast<size_t>(kLastEcho) + 1) << "no frame after it";
        const devsim::ReplyRecord& echo = d.replies.back();
        EXPECT_EQ(echo.number, kLastEcho);
        EXPECT_LT(d.frames.back().time_ms - echo.time_ms, kWatchdogMs / 2);
    }

    std::string m_statusAtEnd;
};

class LastEchoInTwoPieces : public RunEnd,
                            public testing::WithParamInterface<std::tuple<int, bool>> {};

// Cut after every byte of the answer, with and without a further device frame.
TEST_P(LastEchoInTwoPieces, IsAnsweredWithTheClosingFrameOnceWhole) {
    auto [nCut, bFrameAfter] = GetParam();
    devsim::Options options = DeviceAfterTheLastEcho(bFrameAfter);
    options.split.numbers = {kLastEcho};
    options.split_at = nCut;
    std::vector<uint8_t> image = Pattern(5120);
    RunToTheEnd(options, image);
    ExpectClosedAtOnce(image);
    const size_t cut = static_cast<size_t>(nCut);
    EXPECT_EQ(LastDownload().replies.back().writes, (std::vector<size_t>{cut, kAnswerBytes - cut}));
}

INSTANTIATE_TEST_SUITE_P(Cuts, LastEchoInTwoPieces,
                         testing::Combine(testing::Range(1, static_cast<int>(kAnswerBytes)),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             return "CutAfter" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "ThenAFrame" : "ThenSilence");
                         });

class PacedRun : public RunEnd, public testing::WithParamInterface<bool> {};

// At 19200 baud the worker reads the bytes as they come, one or two at a time.
TEST_P(PacedRun, ClosesAtTheLastEchoAsOnARealLine) {
    devsim::Options options = DeviceAfterTheLastEcho(GetParam());
    options.pace_baud = 19200;
    std::vector<uint8_t> image = Pattern(5120);
    RunToTheEnd(options, image);
    ExpectClosedAtOnce(image);
}

INSTANTIATE_TEST_SUITE_P(AfterTheLastEcho, PacedRun, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AFrame" : "Silence";
                         });

// A greeting in place of the last echo carries the block sum: it confirms the last block, and
// the run closes instead of starting a handshake over.
TEST_F(RunEnd, GreetingThatEchoesTheLastBlockClosesTheRun) {
    devsim::Options options = DeviceAfterTheLastEcho(true);
    options.greet_again.numbers = {kLastEcho};
    std::vector<uint8_t> image = Pattern(3000);
    RunToTheEnd(options, image);
    ExpectClosedAtOnce(image);
    EXPECT_EQ(LastDownload().replies.back().kind, "greeting");
}

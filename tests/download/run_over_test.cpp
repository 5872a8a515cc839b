// SPDX-License-Identifier: MIT
// One run, one outcome: once the verdict is shown or the user has stopped, nothing more of that
// run is sent or handled; a device that restarts in the middle ends the run instead of looping.
#include <QTimer>
#include <functional>
#include <string>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using namespace hostframes;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

constexpr int kLastEcho = 48;  // the device's reply to the 40th data frame

// Reply 9 + k answers data block k.
constexpr int ReplyToBlock(int block) {
    return 9 + block;
}

// Holds the first box open until `event` has happened behind it and a second has passed,
// time for the program to react, were it to.
struct BoxOpenWatch {
    BoxOpenWatch(testsupport::BoxWatcher& boxes, std::function<bool()> event) {
        boxes.Hold(true);
        QObject::connect(&timer, &QTimer::timeout, [this, &boxes, event] {
            if (!boxes.AnyBoxOpen())
                return;
            auto now = std::chrono::steady_clock::now();
            if (!sawBox) {
                sawBox = true;
                opened = now;
                happenedBeforeTheBox = event();
            }
            if (!happenedBehindTheBox && event()) {
                happenedBehindTheBox = true;
                happened = now;
            }
            bool bReacted = happenedBehindTheBox && now - happened > std::chrono::seconds(1);
            if (bReacted || now - opened > std::chrono::seconds(30))
                boxes.Hold(false);
        });
        timer.start(20);
    }

    QTimer timer;
    bool sawBox = false;
    bool happenedBeforeTheBox = false;
    bool happenedBehindTheBox = false;
    std::chrono::steady_clock::time_point opened;
    std::chrono::steady_clock::time_point happened;
};

}  // namespace

using RunOver = DownloadTest;

// The device stalls at block 20 for longer than the watchdog waits, and resumes while the
// failure box is open: the user was told "failed" and may switch the board off, so no further
// block goes out and no second box follows.
TEST_F(RunOver, DeviceResumingBehindTheFailureBoxGetsNothingMore) {
    devsim::Options options;
    options.stall.numbers = {ReplyToBlock(20)};
    options.stall_time = std::chrono::milliseconds(13000);
    StartDevice(options);
    DownloadDialog dlg;
    // The box's own loop runs the checks: the test's script waits below it meanwhile.
    BoxOpenWatch watch(*m_boxes, [&] { return ReplyWritten(ReplyToBlock(20)); });
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(5120));
        ASSERT_TRUE(WaitForBox(1, 60000));
        EXPECT_EQ(StatusText(dlg), "flash下载失败！");
        ExpectIdle(dlg);
    });
    ASSERT_TRUE(watch.sawBox);
    EXPECT_FALSE(watch.happenedBeforeTheBox) << "the watchdog came after the stall";
    EXPECT_TRUE(watch.happenedBehindTheBox) << "the device never resumed";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"flash下载失败！！"});
    EXPECT_EQ(DataFramesOf(HostFrames()).size(), 21u);
    EXPECT_EQ(dlg.m_nBytesSent, 21u * 128);
}

// The last echo arrives just before the stop and is handed over behind it: the stopped run
// neither takes it as a success nor writes to the closed port.
TEST_F(RunOver, ReplyQueuedBehindTheStopIsNotHandled) {
    devsim::Options options;
    options.stall.numbers = {kLastEcho};
    options.stall_time = std::chrono::milliseconds(300);
    StartDevice(options);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(5120));
        ASSERT_TRUE(PumpUntil([&] { return DataFramesOf(HostFrames()).size() == 40; }, 20000));
        ASSERT_TRUE(HoldUntilTheWorkerHasReply(dlg, kLastEcho));
        PressStop(dlg);
        ASSERT_TRUE(WaitForTheWorkerToEnd(dlg));
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "正在下载.....");
        EXPECT_EQ(dlg.m_protocol.GetState(), PS_DATA) << "the echo was taken after the stop";
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_TRUE(m_boxes->Boxes().empty());
    Frames frames = HostFrames();
    EXPECT_EQ(frames.size(), kHandshakeFrames + 40) << "no closing frame";
    EXPECT_EQ(LastDownload().end, devsim::EndReason::kLineClosed);
}

struct Restart {
    const char* name;
    int reply;          // answered with a greeting
    size_t dataFrames;  // sent before it
};

// Named in test listings by its name alone.
inline void PrintTo(const Restart& c, std::ostream* out) {
    *out << c.name;
}

class DeviceRestart : public DownloadTest, public testing::WithParamInterface<Restart> {};

// Once the handshake is through, a greeting means the chip restarted and lost the run; a new
// handshake could never finish, its repeats being used up. The run ends with the failure
// texts, and nothing follows the greeting.
TEST_P(DeviceRestart, AfterTheHandshakeEndsTheRunAsAFailure) {
    devsim::Options options;
    options.greet_again.numbers = {GetParam().reply};
    StartDevice(options);
    std::vector<uint8_t> image = Pattern(5120);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, image);
        ASSERT_TRUE(WaitForBox(1, 30000));
        EXPECT_EQ(StatusText(dlg), "flash下载失败！");
        ExpectIdle(dlg);
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"flash下载失败！！"});
    ExpectHandshakeAndBlocksOnly(HostFrames(), image, static_cast<int>(GetParam().dataFrames));
    devsim::Download d = LastDownload();
    EXPECT_EQ(d.replies.back().kind, "greeting");
    EXPECT_TRUE(d.violations.empty()) << d.violations[0].detail;
}

INSTANTIATE_TEST_SUITE_P(Greetings, DeviceRestart,
                         testing::Values(Restart{"InsteadOfTheAnswerToPrepare", 8, 0},
                                         Restart{"InTheDataPhase", ReplyToBlock(11), 12}),
                         [](const testing::TestParamInfo<Restart>& info) {
                             return info.param.name;
                         });

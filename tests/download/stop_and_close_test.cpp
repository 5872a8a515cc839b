// SPDX-License-Identifier: MIT
// The user's stop while syncing and while transferring, a new start after a stop, and closing
// the window in the middle of a run, also while the device never stops sending.
#include <atomic>
#include <functional>
#include <thread>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using namespace hostframes;
using testsupport::Pump;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

// A device that never stops talking: bytes that hold no frame, as fast as the line takes them.
// What the host sends is read and dropped.
class FloodingDevice {
public:
    explicit FloodingDevice(devsim::Line& line) : m_line(line), m_thread([this] { Run(); }) {}
    ~FloodingDevice() {
        m_stop = true;
        m_thread.join();
    }
    FloodingDevice(const FloodingDevice&) = delete;
    FloodingDevice& operator=(const FloodingDevice&) = delete;

private:
    void Run() {
        uint8_t noise[256];
        for (int i = 0; i < 256; ++i)
            noise[i] = static_cast<uint8_t>(i);  // 0x46 is never followed by 0xB9
        uint8_t dropped[256];
        std::string error;
        while (!m_stop) {
            while (m_line.Read(dropped, sizeof dropped).status == devsim::ReadStatus::kData) {
            }
            if (!m_line.WriteAll(noise, sizeof noise, 20, &error))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    devsim::Line& m_line;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool FirstDownloadEnded(const devsim::Simulator& device) {
    devsim::Report report = device.Snapshot();
    return !report.downloads.empty() &&
           report.downloads.front().end == devsim::EndReason::kLineClosed;
}

}  // namespace

class StopAndClose : public DownloadTest {
protected:
    // Starts a run, presses Esc once `midRun` holds, and destroys the dialog: the window ends
    // with IDCANCEL and the worker is gone with the dialog.
    void EscapeDuringARun(const std::function<bool(DownloadDialog&)>& midRun) {
        auto dlg = std::make_unique<DownloadDialog>();
        size_t baseline = 0;
        INT_PTR result = RunModal(*dlg, [&] {
            AddFile(*dlg, WriteImage(Pattern(5120)));
            baseline = ThreadCount();
            PressStart(*dlg);
            ASSERT_TRUE(PumpUntil([&] { return midRun(*dlg); }, 20000));
            PressEscape(*dlg);
        });
        EXPECT_EQ(result, IDCANCEL);
        dlg.reset();
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; })) << "the worker lives on";
    }
};

// The device never greets. After the stop no timer is left: no sync byte, no late box.
TEST_F(StopAndClose, StopWhileSyncingLeavesNothingRunning) {
    devsim::Options options;
    options.syncs_before_greeting = 1 << 30;
    StartDevice(options);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        ASSERT_TRUE(PumpUntil([&] { return TotalSyncs() >= 3; }, 10000));
        PressStop(dlg);
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "开始下载.....") << "the status line keeps its last text";
        ASSERT_TRUE(PumpUntil([&] { return FirstDownloadEnded(*m_device); }, 10000));
        int syncs = TotalSyncs();
        Pump(300);
        EXPECT_EQ(TotalSyncs(), syncs);
        EXPECT_EQ(LiveTimers(dlg), 0u);
    });
    EXPECT_TRUE(m_boxes->Boxes().empty());
    EXPECT_TRUE(HostFrames().empty());
}

// A stop in the middle of the blocks gives everything back; a new start then sends the whole
// image again from the beginning.
TEST_F(StopAndClose, StopWhileTransferringThenStartAgainCompletes) {
    devsim::Options options;
    options.reply_delay = std::chrono::milliseconds(20);
    StartDevice(options);
    std::vector<uint8_t> image = Pattern(5120);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, image);
        ASSERT_TRUE(PumpUntil([&] { return HostFrames().size() >= kHandshakeFrames + 5; }, 20000));
        PressStop(dlg);
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "正在下载.....");
        EXPECT_TRUE(m_boxes->Boxes().empty());
        // The device drops what it still had to say once it sees the line closed.
        ASSERT_TRUE(PumpUntil([&] { return FirstDownloadEnded(*m_device); }, 10000));
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(1, 30000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
        ExpectIdle(dlg);
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"下载完成！校验无误！"});
    devsim::Report report = m_device->Snapshot();
    ASSERT_GE(report.downloads.size(), 2u);
    EXPECT_LT(report.downloads.front().frames.size(), kHandshakeFrames + 40);
    devsim::Download second = LastDownload();
    EXPECT_TRUE(second.completed);
    EXPECT_EQ(second.image, image);
    EXPECT_TRUE(second.violations.empty()) << second.violations[0].detail;
}

// A start pressed at once after a stop, while the worker of the stopped run may still be
// handing over a chunk: one worker at a time, never two.
TEST_F(StopAndClose, StartRightAfterStopWaitsForTheLastWorker) {
    std::unique_ptr<devsim::Line> line = OpenOwnLine();
    ASSERT_NE(line, nullptr);
    FloodingDevice device(*line);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, WriteImage(Pattern(300)));
        size_t baseline = ThreadCount();
        PressStart(dlg);
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_bRxPartial != FALSE; }));
        for (int i = 0; i < 5; ++i) {
            PressStop(dlg);
            PressStart(dlg);
            ASSERT_TRUE(dlg.m_bRunning);
        }
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() == baseline + 1; }))
            << ThreadCount() - baseline << " workers";
        PressStop(dlg);
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; }));
    });
    EXPECT_TRUE(m_boxes->Boxes().empty());
}

// Esc in the middle of the blocks: the dialog ends, the port is closed and the worker has
// ended by the time the dialog is gone.
TEST_F(StopAndClose, EscapeWhileTransferringEndsTheRun) {
    devsim::Options options;
    options.reply_delay = std::chrono::milliseconds(20);
    StartDevice(options);
    EscapeDuringARun([&](DownloadDialog&) { return HostFrames().size() >= kHandshakeFrames + 5; });
    EXPECT_TRUE(PumpUntil([&] { return FirstDownloadEnded(*m_device); }));
    EXPECT_LT(HostFrames().size(), kHandshakeFrames + 40);
    EXPECT_TRUE(m_boxes->Boxes().empty());
}

// The same while the device floods the line: the worker is handing over chunks without pause.
TEST_F(StopAndClose, EscapeWhileTheDeviceKeepsSending) {
    std::unique_ptr<devsim::Line> line = OpenOwnLine();
    ASSERT_NE(line, nullptr);
    FloodingDevice device(*line);
    EscapeDuringARun([](DownloadDialog& dlg) { return dlg.m_bRxPartial != FALSE; });
}

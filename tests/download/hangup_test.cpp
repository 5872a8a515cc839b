// SPDX-License-Identifier: MIT
// The line hangs up in the middle of a run, as when a USB adapter is unplugged (here the device's
// side of the pseudo-terminal closes): reads give nothing and writes fail, nothing crashes or
// hangs, and the watchdog ends the run with the failure texts.
#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using hostframes::kHandshakeFrames;
using testsupport::PumpUntil;
using testsupport::RunModal;

TEST_F(DownloadTest, LineHangingUpMidRunEndsByTheWatchdog) {
    devsim::Options options;
    options.reply_delay = std::chrono::milliseconds(20);
    StartDevice(options);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(5120));
        ASSERT_TRUE(PumpUntil([&] { return HostFrames().size() >= kHandshakeFrames + 5; }, 20000));
        m_device->Stop();  // the device's end of the line goes away
        ASSERT_TRUE(WaitForBox(1, 40000));
        EXPECT_EQ(StatusText(dlg), "flash下载失败！");
        ExpectIdle(dlg);
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"flash下载失败！！"});
}

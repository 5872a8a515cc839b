// SPDX-License-Identifier: MIT
// Complete downloads: every byte that crossed the wire, the texts, boxes and progress.
#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

using namespace hostframes;

class CompleteDownload : public DownloadTest, public testing::WithParamInterface<size_t> {};

// With one more device frame after the last echo, the closing frame ends the run at once.
TEST_P(CompleteDownload, SendsTheImageAndClosesWithTheFinishFrame) {
    std::vector<uint8_t> image = Pattern(GetParam());
    StartDevice();
    std::string path = WriteImage(image);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        RecordProgress(dlg);
        AddFile(dlg, path);
        ASSERT_TRUE(PumpUntil([&] { return Enabled(dlg, IDC_BTN_START); }));
        EXPECT_EQ(StatusText(dlg), "尚未打开串口!");
        PressStart(dlg);
        EXPECT_EQ(StatusText(dlg), "开始下载.....");
        EXPECT_FALSE(Enabled(dlg, IDC_BTN_START));
        EXPECT_TRUE(Enabled(dlg, IDC_BTN_STOP));
        EXPECT_FALSE(Enabled(dlg, IDC_BTN_ADDFILE));
        EXPECT_FALSE(Enabled(dlg, IDC_COMBO_PORT));
        ASSERT_TRUE(WaitForBox(1, 20000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
        EXPECT_TRUE(Enabled(dlg, IDC_BTN_START));
        EXPECT_FALSE(Enabled(dlg, IDC_BTN_STOP));
        EXPECT_TRUE(Enabled(dlg, IDC_BTN_ADDFILE));
        EXPECT_EQ(dlg.m_progress.GetPos(), 0);
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text, "下载完成！校验无误！");
    EXPECT_EQ(m_boxes->Boxes()[0].title, "korvane");
    auto frames = HostFrames();
    ExpectHandshake(frames);
    ExpectDataFrames(frames, Padded(image));
    ASSERT_EQ(frames.size(), 49u);
    EXPECT_EQ(frames[48], kFinish);
    devsim::Download d = LastDownload();
    EXPECT_TRUE(d.completed);
    EXPECT_EQ(d.image, Padded(image));
    EXPECT_TRUE(d.violations.empty())
        << d.violations.size() << " violations, first: " << d.violations[0].detail;
    EXPECT_GE(d.sync_count, 1);
    EXPECT_EQ(dlg.m_nBytesSent, 5120u);
    // An unpaced run can end before the first progress tick on a busy machine; when the bar
    // moved at all, the stop put it back.
    if (!m_progress.empty()) {
        EXPECT_EQ(m_progress.back(), 0) << "the stop resets the bar";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompleteDownload, testing::Values(300, 5120, 1, 128));

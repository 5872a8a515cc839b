// Complete downloads: every byte that crossed the wire, the texts, boxes and progress.
#include "tests/download/download_fixture.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

const std::vector<uint8_t> kSetup1 = {0x46, 0xB9, 0x6A, 0x00, 0x0C, 0x8F, 0x80, 0xFD, 0x00, 0x00, 0x00, 0x83, 0x05, 0x16};
const std::vector<uint8_t> kSetup2 = {0x46, 0xB9, 0x6A, 0x00, 0x08, 0x8E, 0x80, 0xFD, 0x7D, 0x16};
const std::vector<uint8_t> kRepeat = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x80, 0xF0, 0x16};
const std::vector<uint8_t> kPrepare = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x84, 0xF4, 0x16};
const std::vector<uint8_t> kFinish = {0x46, 0xB9, 0x6A, 0x00, 0x06, 0x82, 0xF2, 0x16};

std::vector<uint8_t> Padded(std::vector<uint8_t> image) {
    image.resize(5120, 0);
    return image;
}

void ExpectHandshake(const std::vector<std::vector<uint8_t>>& frames) {
    ASSERT_GE(frames.size(), 8u);
    EXPECT_EQ(frames[0], kSetup1);
    EXPECT_EQ(frames[1], kSetup2);
    for (int i = 2; i < 7; ++i) EXPECT_EQ(frames[i], kRepeat) << "repeat " << i - 1;
    EXPECT_EQ(frames[7], kPrepare);
}

void ExpectDataFrames(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint8_t>& image) {
    ASSERT_GE(frames.size(), 48u);
    for (int k = 0; k < 40; ++k) {
        const auto& f = frames[8 + k];
        ASSERT_EQ(f.size(), 142u) << "data frame " << k;
        uint32_t address = (f[6] << 24) | (f[7] << 16) | (f[8] << 8) | f[9];
        EXPECT_EQ(address, static_cast<uint32_t>(k * 128)) << "data frame " << k;
        EXPECT_TRUE(std::equal(f.begin() + 12, f.begin() + 140, image.begin() + k * 128)) << "payload " << k;
    }
}

}  // namespace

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
    EXPECT_TRUE(d.violations.empty()) << d.violations.size() << " violations, first: " << d.violations[0].detail;
    EXPECT_GE(d.sync_count, 1);
    EXPECT_EQ(dlg.m_nBytesSent, 5120u);
    ASSERT_FALSE(m_progress.empty());
    EXPECT_EQ(m_progress.back(), 0) << "the stop resets the bar";
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompleteDownload, testing::Values(300, 5120, 1, 128));

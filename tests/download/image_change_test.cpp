// SPDX-License-Identifier: MIT
// The image changing around a run. A run flashes the file as it was when the run started, read
// once then and checked as a choice is checked; what happens to the file afterwards (removed,
// cut short, overwritten, renamed over, replaced by a FIFO) never reaches the device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using namespace hostframes;
using testsupport::Pump;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

// Another image: no byte of it is the byte Pattern has at the same place.
std::vector<uint8_t> Other(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(~((i * 7 + i / 256 + 1) & 0xFF));
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// As `cp other.bin x.tmp && mv x.tmp image.bin` does it: a new file under the old name.
bool RenameOver(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temporary = path + ".tmp";
    return WriteBytes(temporary, bytes) && std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ReplaceByFifo(const std::string& path) {
    return std::remove(path.c_str()) == 0 && mkfifo(path.c_str(), 0600) == 0;
}

struct ImageChange {
    const char* name;
    std::function<bool(const std::string& path)> change;
};

// Named in test listings by its name alone.
inline void PrintTo(const ImageChange& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class ImageChangedDuringRun : public DownloadTest,
                              public testing::WithParamInterface<ImageChange> {};

TEST_P(ImageChangedDuringRun, StillFlashesTheImageAsItWasAtTheStart) {
    devsim::Options options;
    options.reply_delay = std::chrono::milliseconds(30);  // time to change the file between blocks
    StartDevice(options);
    std::vector<uint8_t> image = Pattern(5120);
    std::string path = WriteImage(image);
    FifoUnblocker unblocker(path);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        PressStart(dlg);
        ASSERT_TRUE(PumpUntil([&] { return DataFramesOf(HostFrames()).size() >= 10; }, 20000));
        ASSERT_TRUE(GetParam().change(path));
        ASSERT_TRUE(WaitForBox(1, 20000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
        ExpectIdle(dlg);
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"下载完成！校验无误！"});
    Frames frames = HostFrames();
    ExpectHandshakeAndBlocksOnly(Frames(frames.begin(), frames.end() - 1), image, 40);
    EXPECT_EQ(frames.back(), kFinish);
    devsim::Download d = LastDownload();
    EXPECT_TRUE(d.completed);
    EXPECT_EQ(d.image, image) << "blocks from one version of the file only";
    EXPECT_TRUE(d.violations.empty()) << d.violations[0].detail;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ImageChangedDuringRun,
    testing::Values(
        ImageChange{"Removed", [](const std::string& p) { return std::remove(p.c_str()) == 0; }},
        ImageChange{"CutInsideABlock",
                    [](const std::string& p) { return truncate(p.c_str(), 1400) == 0; }},
        ImageChange{"CutAtABlockEnd",
                    [](const std::string& p) { return truncate(p.c_str(), 1280) == 0; }},
        ImageChange{"EmptiedToNothing",
                    [](const std::string& p) { return truncate(p.c_str(), 0) == 0; }},
        // `cat other.bin > image.bin`: the same file, new bytes of the same size.
        ImageChange{"OverwrittenInPlace",
                    [](const std::string& p) { return WriteBytes(p, Other(5120)); }},
        ImageChange{"RenamedOver", [](const std::string& p) { return RenameOver(p, Other(5120)); }},
        ImageChange{"ReplacedByAFifo", ReplaceByFifo}),
    [](const testing::TestParamInfo<ImageChange>& info) { return info.param.name; });

struct ChangeBeforeStart {
    const char* name;
    std::function<bool(const std::string& path)> change;
    const char* box;
    std::vector<std::string> buttons;
};

// Named in test listings by its name alone.
inline void PrintTo(const ChangeBeforeStart& c, std::ostream* out) {
    *out << c.name;
}

class ImageChangedBeforeStart : public DownloadTest,
                                public testing::WithParamInterface<ChangeBeforeStart> {};

// The file no longer passes the checks of a choice when start is pressed: the start is undone
// with the box the choice would have shown, before anything goes out.
TEST_P(ImageChangedBeforeStart, IsCheckedAgainAndRefused) {
    StartDevice();
    std::string path = WriteImage(Pattern(700));
    FifoUnblocker unblocker(path);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        ASSERT_TRUE(GetParam().change(path));
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(1, 20000));
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "尚未打开串口!");
        Pump(300);
    });
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text, GetParam().box);
    EXPECT_EQ(m_boxes->Boxes()[0].buttons, GetParam().buttons);
    EXPECT_EQ(TotalSyncs(), 0) << "not even a sync byte";
    EXPECT_TRUE(HostFrames().empty());
}

const std::vector<std::string> kOk = {"确定"};
const std::vector<std::string> kYesNo = {"是(&Y)", "否(&N)"};

INSTANTIATE_TEST_SUITE_P(
    Changes, ImageChangedBeforeStart,
    testing::Values(
        ChangeBeforeStart{"Emptied",
                          [](const std::string& p) { return truncate(p.c_str(), 0) == 0; },
                          "文件为空，请重新选择文件！", kOk},
        ChangeBeforeStart{"GrownPastTheCapacity",
                          [](const std::string& p) { return truncate(p.c_str(), 5121) == 0; },
                          "文件太长，请重新选择文件！", kYesNo},
        ChangeBeforeStart{"ReplacedByAFifo", ReplaceByFifo, "文件无法打开!", kOk}),
    [](const testing::TestParamInfo<ChangeBeforeStart>& info) { return info.param.name; });

// Changed but still a valid image when start is pressed: the run flashes that version.
TEST_F(DownloadTest, ImageRewrittenBeforeStartIsFlashedAsItIsThen) {
    StartDevice();
    std::string path = WriteImage(Pattern(5120));
    std::vector<uint8_t> shorter = Other(300);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        ASSERT_TRUE(RenameOver(path, shorter));
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(1, 20000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    devsim::Download d = LastDownload();
    EXPECT_TRUE(d.completed);
    EXPECT_EQ(d.image, Padded(shorter));
}

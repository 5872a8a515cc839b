// The image changing under a run: removed or cut short after some blocks went out. The run ends
// as a failure, and no data frame carries a byte the file did not give.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"

using namespace hostframes;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

struct ImageChange {
    const char* name;
    std::function<bool(const std::string& path)> change;
    int blocksSent;  // data frames the device receives in all; -1: as many as went out before
};

// Named in test listings by its name alone.
inline void PrintTo(const ImageChange& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace

class ImageChangedDuringRun : public DownloadTest,
                              public testing::WithParamInterface<ImageChange> {};

TEST_P(ImageChangedDuringRun, EndsTheRunAsAFailure) {
    devsim::Options options;
    options.reply_delay = std::chrono::milliseconds(30);  // time to change the file between blocks
    StartDevice(options);
    std::vector<uint8_t> image = Pattern(5120);
    std::string path = WriteImage(image);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        PressStart(dlg);
        ASSERT_TRUE(PumpUntil([&] { return DataFramesOf(HostFrames()).size() >= 2; }, 20000));
        ASSERT_TRUE(GetParam().change(path));
        ASSERT_TRUE(WaitForBox(1, 20000));
        EXPECT_EQ(StatusText(dlg), "flash下载失败！");
        ExpectIdle(dlg);
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"文件无法打开!"});
    Frames frames = HostFrames();
    Frames data = DataFramesOf(frames);
    if (GetParam().blocksSent >= 0) {
        EXPECT_EQ(data.size(), static_cast<size_t>(GetParam().blocksSent));
    }
    EXPECT_LT(data.size(), 40u);
    for (size_t k = 0; k < data.size(); ++k)
        EXPECT_EQ(DataAddress(data[k]), k * 128);
    ExpectPayloadsFromImage(frames, image);
    EXPECT_TRUE(IsDataFrame(frames.back())) << "no closing frame";
    EXPECT_EQ(dlg.m_nBytesSent, data.size() * 128);
    EXPECT_TRUE(LastDownload().violations.empty()) << LastDownload().violations[0].detail;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ImageChangedDuringRun,
    testing::Values(
        ImageChange{"Removed", [](const std::string& p) { return std::remove(p.c_str()) == 0; },
                    -1},
        // Ten whole blocks are still there; the eleventh would be 120 bytes short.
        ImageChange{"CutInsideABlock",
                    [](const std::string& p) { return truncate(p.c_str(), 1400) == 0; }, 10},
        // The eleventh block would have no byte at all.
        ImageChange{"CutAtABlockEnd",
                    [](const std::string& p) { return truncate(p.c_str(), 1280) == 0; }, 10}),
    [](const testing::TestParamInfo<ImageChange>& info) { return info.param.name; });

// SPDX-License-Identifier: MIT
// Hostile input the program already holds up against, kept so: device frames with every length
// byte, a thousand starts and stops, serial ports that are no ports, and image paths long and
// Chinese. No crash, no hang, no success the device did not confirm.
#include <sys/stat.h>

#include <functional>
#include <string>

#include "tests/download/download_fixture.h"
#include "tests/download/host_frames.h"
#include "tools/devsim/wire.h"

using namespace hostframes;
using testsupport::PumpUntil;
using testsupport::RunModal;

namespace {

// A device frame whose length byte is `length`: head, direction, length, that many bytes of
// body and checksum, then the end byte, as far as the length allows.
std::vector<uint8_t> FrameWithLength(int length) {
    std::vector<uint8_t> frame = {0x46, 0xB9, 0x68, 0x00, static_cast<uint8_t>(length)};
    while (frame.size() < static_cast<size_t>(length))
        frame.push_back(static_cast<uint8_t>(frame.size()));
    frame.resize(static_cast<size_t>(length > 5 ? length : 5));
    frame.push_back(devsim::FrameChecksum(frame.data(), frame.size()));
    frame.push_back(0x16);
    return frame;
}

}  // namespace

using HeldUp = DownloadTest;

// Every length byte, each frame on its own and each behind the bytes of all before it: the
// gathering stays in its buffer and nothing ever counts as a confirmed run.
TEST_F(HeldUp, DeviceFramesWithEveryLengthByte) {
    std::unique_ptr<devsim::Line> line = OpenOwnLine();
    ASSERT_NE(line, nullptr);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        ASSERT_EQ(dlg.m_port.Open(LINE_SETTINGS, 1), 0);
        dlg.m_bRunning = TRUE;  // as a start marks it
        for (int length = 0; length < 256; ++length) {
            dlg.m_bRxPartial = (length % 2) ? TRUE : FALSE;  // alone, or behind the last ones
            DeliverChunk(dlg, FrameWithLength(length));
            ASSERT_LE(dlg.m_nRxFrameLen, static_cast<int>(RX_BUFFER_BYTES)) << length;
        }
        EXPECT_NE(dlg.m_protocol.GetState(), PS_FINISH);
        EXPECT_LT(dlg.m_nBytesSent, 5120u);
        dlg.m_bRunning = FALSE;
        dlg.m_port.Close();
    });
    EXPECT_TRUE(m_boxes->Boxes().empty());
}

// Each start waits for the last run's worker: after a thousand, one port, no thread, no timer.
TEST_F(HeldUp, AThousandStartsAndStops) {
    std::unique_ptr<devsim::Line> line = OpenOwnLine();
    ASSERT_NE(line, nullptr);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, WriteImage(Pattern(300)));
        size_t baseline = ThreadCount();
        for (int i = 0; i < 1000; ++i) {
            PressStart(dlg);
            ASSERT_TRUE(dlg.m_bRunning) << "start " << i;
            PressStop(dlg);
        }
        ExpectIdle(dlg);
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; }));
    });
    EXPECT_TRUE(m_boxes->Boxes().empty());
}

struct BadPort {
    const char* name;
    std::function<std::string(const std::string& dir)> path;
};

// Named in test listings by its name alone.
inline void PrintTo(const BadPort& c, std::ostream* out) {
    *out << c.name;
}

class BadPortPath : public DownloadTest, public testing::WithParamInterface<BadPort> {};

// The start reports the port with its reason and leaves everything as it was.
TEST_P(BadPortPath, IsReportedAndLeavesTheWindowIdle) {
    std::string path = GetParam().path(m_dir);
    setenv("KORVANE_COM1", path.c_str(), 1);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        ASSERT_TRUE(WaitForBox(1, 10000));
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "尚未打开串口!");
    });
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text.rfind("COM1 ", 0), 0u) << m_boxes->Boxes()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadPortPath,
    testing::Values(
        BadPort{"Missing", [](const std::string& dir) { return dir + "/no-such-port"; }},
        BadPort{"Directory", [](const std::string& dir) { return dir; }},
        BadPort{"RegularFile",
                [](const std::string& dir) {
                    std::string path = dir + "/not-a-port";
                    FILE* file = std::fopen(path.c_str(), "w");
                    if (file)
                        std::fclose(file);
                    return path;
                }},
        BadPort{"Fifo",
                [](const std::string& dir) {
                    std::string path = dir + "/fifo-port";
                    mkfifo(path.c_str(), 0600);
                    return path;
                }},
        BadPort{"NotATerminal", [](const std::string&) { return std::string("/dev/null"); }},
        BadPort{"TooLong",
                [](const std::string& dir) { return dir + "/" + std::string(5000, 'x'); }}),
    [](const testing::TestParamInfo<BadPort>& info) { return info.param.name; });

// A deep folder of Chinese names and a long file name: the path reaches the file whole, and
// the window shows the name.
TEST_F(HeldUp, LongChinesePathIsFlashed) {
    StartDevice();
    std::string dir = m_dir;
    for (int i = 0; i < 8; ++i) {
        dir += "/固件目录" + std::to_string(i) + std::string(40, 'd');
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir;
    }
    std::string name = "芯片固件_" + std::string(100, 'n') + ".bin";
    std::vector<uint8_t> image = Pattern(777);
    std::string path = dir + "/" + name;
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        EXPECT_EQ(WindowText(dlg.m_staticFile.m_hWnd), name);
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(1, 20000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(LastDownload().image, Padded(image));
}

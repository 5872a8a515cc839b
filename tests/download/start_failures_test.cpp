// SPDX-License-Identifier: MIT
// Starts that cannot begin: no file chosen, a port held by another program, an image that is
// gone by the time start is pressed. None of them leaves anything running or sends a byte.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tests/download/download_fixture.h"

using testsupport::Pump;
using testsupport::RunModal;

using StartFailure = DownloadTest;

// The start button is disabled then; the command reaches the dialog all the same.
TEST_F(StartFailure, WithoutAFileAsksForOne) {
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        HWND start = ::GetDlgItem(dlg.m_hWnd, IDC_BTN_START);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_START, BN_CLICKED),
                        reinterpret_cast<LPARAM>(start));
        EXPECT_FALSE(dlg.m_bRunning);
        EXPECT_EQ(StatusText(dlg), "尚未打开串口!");
        EXPECT_EQ(LiveTimers(dlg), 0u);
    });
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text, "尚未添加文件！请先添加要下载的文件！");
    EXPECT_EQ(m_boxes->Boxes()[0].buttons, std::vector<std::string>{"确定"});
}

// Another open of the same line holds it: the start says so and the user may try again.
TEST_F(StartFailure, BusyPortIsReportedAndLeavesTheStartUsable) {
    StartDevice();
    CSerialPort holder;
    ASSERT_EQ(holder.Open(LINE_SETTINGS, 1), 0);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "尚未打开串口!");
    });
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text, "COM1 串口被占用或是不存在");
    EXPECT_EQ(m_boxes->Boxes()[0].buttons, std::vector<std::string>{"确定"});
    EXPECT_EQ(TotalSyncs(), 0);
}

// The image went away after it was chosen, and another program holds the port as well: the
// start reads the image before it tries the port, so the user hears of the image and nothing
// goes out. Once the file is back and the port free, a start works as ever.
TEST_F(StartFailure, VanishedImageIsReportedBeforeThePortIsTried) {
    StartDevice();
    std::vector<uint8_t> image = Pattern(300);
    std::string path = WriteImage(image);
    CSerialPort holder;
    ASSERT_EQ(holder.Open(LINE_SETTINGS, 1), 0);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, path);
        ASSERT_EQ(std::remove(path.c_str()), 0);
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(1, 5000));
        ExpectIdle(dlg);
        EXPECT_EQ(StatusText(dlg), "尚未打开串口!");
        Pump(300);
        EXPECT_EQ(TotalSyncs(), 0) << "not even a sync byte";
        EXPECT_TRUE(HostFrames().empty());

        ASSERT_EQ(holder.Close(), 0);
        WriteImage(image);
        PressStart(dlg);
        ASSERT_TRUE(WaitForBox(2, 20000));
        EXPECT_EQ(StatusText(dlg), "下载完成！校验无误！");
    });
    ASSERT_TRUE(WaitForTheDeviceToSeeTheEnd());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"文件无法打开!", "下载完成！校验无误！"}));
    EXPECT_EQ(m_boxes->Boxes()[0].buttons, std::vector<std::string>{"确定"});
    EXPECT_TRUE(LastDownload().completed);
}

// What the user is shown for each port that cannot be opened: its name and the reason, and
// the start stays usable for the next try.
TEST_F(StartFailure, EachFailedOpenShowsThePortAndTheReason) {
    const std::string regular = m_dir + "/regular";
    std::ofstream(regular) << "not a terminal";
    const struct {
        std::string device;
        const char* text;
    } cases[] = {
        {m_dir + "/absent", "COM1 串口被占用或是不存在"},
        {"/dev/null", "COM1 无法初始化串口"},  // no terminal
        {regular, "COM1 无法初始化串口"},
    };
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        AddFile(dlg, WriteImage(Pattern(300)));
        size_t nBoxes = 0;
        for (const auto& c : cases) {
            setenv("KORVANE_COM1", c.device.c_str(), 1);
            PressStart(dlg);
            ASSERT_TRUE(WaitForBox(++nBoxes, 5000)) << c.device;
            ExpectIdle(dlg);
        }
    });
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.text);
    EXPECT_EQ(BoxTexts(), expected);
}

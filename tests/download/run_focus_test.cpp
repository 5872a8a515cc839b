// SPDX-License-Identifier: MIT
// The focus through a run: the button pressed to start it is disabled for the run, and a
// disabled control loses the focus to no other. The window puts it on 停止下载 for the run and
// back on 开始下载 after it, so that Esc, which reaches the dialog only through a focused
// control, still closes the window.
#include "tests/download/download_fixture.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

struct RunEnd {
    const char* name;
    bool byStop;  // the user stops the run, else the device completes it
    friend void PrintTo(const RunEnd& c, std::ostream* os) { *os << c.name; }
};

class RunFocus : public DownloadTest, public testing::WithParamInterface<RunEnd> {};

TEST_P(RunFocus, IsOnAControlDuringAndAfterTheRunSoEscClosesTheWindow) {
    StartDevice();
    DownloadDialog dlg;
    INT_PTR result = RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        EXPECT_EQ(FocusId(), IDC_BTN_STOP) << "during the run";
        if (GetParam().byStop) {
            PressStop(dlg);
        } else {
            ASSERT_TRUE(WaitForBox(1, 20000));
        }
        ASSERT_TRUE(Enabled(dlg, IDC_BTN_START));
        EXPECT_EQ(FocusId(), IDC_BTN_START) << "after the run";
        PressEscape(dlg);
        PumpUntil([&] { return !::IsWindowVisible(dlg.m_hWnd); }, 2000);
    });
    EXPECT_EQ(result, IDCANCEL) << "Esc after the run did not close the window";
}

INSTANTIATE_TEST_SUITE_P(Ends, RunFocus,
                         testing::Values(RunEnd{"Completed", false}, RunEnd{"Stopped", true}),
                         [](const testing::TestParamInfo<RunEnd>& info) {
                             return info.param.name;
                         });

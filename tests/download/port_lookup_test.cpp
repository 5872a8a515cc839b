// SPDX-License-Identifier: MIT
// Every start looks up which device its COM number names: a device that turns up after the
// window opened (an adapter plugged in late) is used by the next start.
#include <stdlib.h>

#include "tests/download/download_fixture.h"

using testsupport::PumpUntil;
using testsupport::RunModal;

using PortLookup = DownloadTest;

TEST_F(PortLookup, ADeviceThatTurnsUpLaterIsFoundByTheNextStart) {
    setenv("KORVANE_COM1", (m_dir + "/not-yet-plugged-in").c_str(), 1);
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        ASSERT_TRUE(WaitForBox(1, 5000));
        ExpectIdle(dlg);

        StartDevice();  // COM 1 now names the simulated device
        PressStart(dlg);
        EXPECT_TRUE(dlg.m_bRunning);
        EXPECT_TRUE(PumpUntil([&] { return TotalSyncs() > 0; }));
        PressStop(dlg);
    });
    ASSERT_EQ(m_boxes->Boxes().size(), 1u);
    EXPECT_EQ(m_boxes->Boxes()[0].text, "COM1 串口被占用或是不存在");
}

// The port box is the user's again once a run is over: it tells what its numbers name now, a
// variable set during the run included.
TEST_F(PortLookup, ThePortBoxTellsTheNewDevicesOnceARunIsOver) {
    StartDevice();
    unsetenv("KORVANE_COM2");
    DownloadDialog dlg;
    RunModal(dlg, [&] {
        StartRun(dlg, Pattern(300));
        setenv("KORVANE_COM2", "/dev/null", 1);
        PressStop(dlg);
        auto* box = qobject_cast<QComboBox*>(testsupport::Widget(dlg.m_comboPort.m_hWnd));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->itemData(1, Qt::ToolTipRole).toString().toStdString(),
                  "/dev/null (set by KORVANE_COM2)");
    });
    unsetenv("KORVANE_COM2");
}

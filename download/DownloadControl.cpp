// SPDX-License-Identifier: MIT
// Starting and stopping a run, the sync and progress timers, and the idle watchdog.
#include "app/LoaderDialog.h"

#include <mmsystem.h>

namespace {
constexpr UINT kRunTimerPeriodMs = 1;
}  // namespace

void CLoaderDialog::OnStart() {
    if (!m_bFileReady) {
        AfxMessageBox("尚未添加文件！请先添加要下载的文件！", MB_OK);
        return;
    }
    if (IsRunning())
        return;
    WaitForReceiveWorker();  // the last run's worker may still be finishing its pass
    m_settings = LINE_SETTINGS;
    m_comboBaud.SendMessage(CB_SETCURSEL, LINE_BAUD_INDEX, 0);
    // The image is read and checked before the port opens: a bad one leaves nothing to undo.
    DWORD nImageLength = 0;
    int nCheck = TakeImageSnapshot(&nImageLength);
    if (nCheck != IMAGE_ACCEPTED) {
        ReportImageCheck(nCheck);
        return;
    }
    int nPort = ChosenPortNumber();
    if (m_port.Open(m_settings, nPort) == -1) {
        AfxMessageBox(m_port.GetErrorText(), MB_OK);
        return;
    }
    BeginRun(nImageLength);
}

// The port is open and the image read: the run starts syncing.
void CLoaderDialog::BeginRun(DWORD nImageLength) {
    m_bRunDecided = FALSE;
    SetRunning(TRUE);
    SetControlsForRun(TRUE);
    LaunchReceiveWorker();
    SetTimer(TIMER_SYNC, TIMER_SYNC_MS, nullptr);
    m_nImageLength = nImageLength;
    m_nReadOffset = 0;
    m_nBytesSent = 0;
    m_bRxPartial = FALSE;
    m_protocol.Reset();
    m_bTransferStarted = FALSE;
    m_staticPort.SetWindowText("开始下载.....");
}

void CLoaderDialog::OnStop() {
    if (!IsRunning())
        return;
    if (m_port.Close() == -1) {
        AfxMessageBox(m_port.GetErrorText(), MB_OK);  // the run goes on; stop may be pressed again
        return;
    }
    SetRunning(FALSE);  // the worker ends at its next look at the flag
    // A stopped run leaves no timer behind: no sync byte to a closed port, no late watchdog.
    KillTimer(TIMER_SYNC);
    KillTimer(TIMER_PROGRESS);
    SetControlsForRun(FALSE);
    m_progress.SendMessage(PBM_SETPOS, 0, 0);
    m_progress.EnableWindow(FALSE);
    m_nImageLength = 0;
}

void CLoaderDialog::SetControlsForRun(BOOL bRunning) {
    m_comboPort.EnableWindow(!bRunning);
    if (bRunning)
        m_comboBaud.EnableWindow(FALSE);  // the baud box is never enabled
    GetDlgItem(IDC_BTN_START)->EnableWindow(!bRunning);
    GetDlgItem(IDC_BTN_STOP)->EnableWindow(bRunning);
    GetDlgItem(IDC_BTN_ADDFILE)->EnableWindow(!bRunning);
    KeepFocusOnAControl(bRunning ? IDC_BTN_STOP : IDC_BTN_START);
    if (!bRunning)
        DescribePorts();  // the box is the user's again: its ports may have changed meanwhile
}

// A disabled control loses the focus, and Windows gives it to no other: the keys, Esc among
// them, would then reach no control. The focus goes to the button that fits the new state.
void CLoaderDialog::KeepFocusOnAControl(int nID) {
    HWND hFocus = ::GetFocus();
    if (hFocus && ::IsWindowEnabled(hFocus) && ::GetParent(hFocus) == m_hWnd)
        return;
    if (::GetActiveWindow() == m_hWnd || !hFocus)
        GetDlgItem(nID)->SetFocus();
}

void CLoaderDialog::OnTimer(UINT nIDEvent) {
    if (m_bRunDecided) {
        Default();  // the run is over: no sync byte, no switch, no second verdict
        return;
    }
    if (m_bTransferStarted) {
        // A command frame went out: the device is talking, so syncing gives way to progress.
        m_bTransferStarted = FALSE;
        KillTimer(TIMER_SYNC);
        m_progress.EnableWindow(TRUE);
        m_staticPort.SetWindowText("正在下载.....");
        SetTimer(TIMER_PROGRESS, TIMER_PROGRESS_MS, nullptr);
    }
    if (nIDEvent == TIMER_SYNC) {
        m_txFrame[0] = SYNC_BYTE;
        m_port.Write(m_txFrame, 1);
    } else if (nIDEvent == TIMER_PROGRESS) {
        OnProgressTick();
    }
    Default();
}

void CLoaderDialog::OnProgressTick() {
    m_nIdleTicks++;
    m_progress.SendMessage(PBM_SETPOS, m_nBytesSent * 100 / IMAGE_MAX_BYTES, 0);
    if (m_nIdleTicks > WATCHDOG_TICKS)
        EndByWatchdog();
}

// The device fell silent. A run whose last block the device confirmed has ended at once by
// reply handling, unless its closing frame could not be written: that run is left finished
// and is a success here, with the shorter status text. Anything else is a failure.
void CLoaderDialog::EndByWatchdog() {
    bool bConfirmed =
        m_nBytesSent == static_cast<DWORD>(IMAGE_MAX_BYTES) && m_protocol.GetState() == PS_FINISH;
    if (!bConfirmed) {
        EndAsFailure();
        return;
    }
    DecideRun();
    m_staticPort.SetWindowText(RUN_TEXT_DONE);
    AfxMessageBox(RUN_TEXT_VERIFIED, MB_OK);
    OnStop();
}

// From here on the run sends nothing and handles nothing, although its box keeps the port
// open until the user closes it: a user told the outcome may switch the board off.
void CLoaderDialog::DecideRun() {
    m_bRunDecided = TRUE;
    KillTimer(TIMER_SYNC);
    KillTimer(TIMER_PROGRESS);
}

void CLoaderDialog::EndAsFailure() {
    DecideRun();
    m_staticPort.SetWindowText(RUN_TEXT_FAILED);
    AfxMessageBox(RUN_BOX_FAILED, MB_OK);
    OnStop();
}

// Windows' timers tick every 15.6 ms unless a program asks for a finer period: during a run the
// sync timer then fires every 10 ms, and the watchdog's 1000 progress ticks last 10 s, not 15.6.
void CLoaderDialog::SetRunning(BOOL bRunning) {
    if (InterlockedExchange(&m_bRunning, bRunning) == bRunning)
        return;
    if (bRunning)
        timeBeginPeriod(kRunTimerPeriodMs);
    else
        timeEndPeriod(kRunTimerPeriodMs);
}

void CLoaderDialog::LaunchReceiveWorker() {
    m_pReceiveThread = AfxBeginThread(ReceiveThreadProc, this, THREAD_PRIORITY_NORMAL, 0,
                                      CREATE_SUSPENDED, nullptr);
    if (!m_pReceiveThread)
        return;
    m_pReceiveThread->m_bAutoDelete =
        FALSE;  // kept until a new run or the dialog's end waits for it
    m_pReceiveThread->ResumeThread();
}

void CLoaderDialog::WaitForReceiveWorker() {
    if (!m_pReceiveThread)
        return;
    // The worker may be inside its SendMessage to this window, waiting for the UI thread: the
    // wait lets its send through (a plain WaitForSingleObject would never return).
    HANDLE hThread = m_pReceiveThread->m_hThread;
    while (::MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG msg;
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    delete m_pReceiveThread;
    m_pReceiveThread = nullptr;
}

// The window may close during a run: the port closes and the worker ends before any member goes.
void CLoaderDialog::EndReceiveWorker() {
    if (IsRunning())
        m_port.Close();
    SetRunning(FALSE);
    WaitForReceiveWorker();
}

CLoaderDialog::~CLoaderDialog() {
    EndReceiveWorker();
}

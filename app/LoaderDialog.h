// SPDX-License-Identifier: MIT
// CLoaderDialog: the main window and the owner of everything a download needs: the controls,
// the serial port, the protocol engine, the image file and the buffers of a run.
#ifndef KORVANE_APP_LOADERDIALOG_H
#define KORVANE_APP_LOADERDIALOG_H

#include "platform/afx/afxwin.h"
#include "platform/afx/cfile.h"
#include "protocol/ImageRules.h"
#include "protocol/LoaderLine.h"
#include "protocol/LoaderProtocol.h"
#include "res/resource.h"
#include "serial/ComPortList.h"
#include "serial/SerialPort.h"

// The size of each of the dialog's byte buffers; the receive worker reads at most one less.
constexpr DWORD RX_BUFFER_BYTES = RUN_READ_BYTES + 1;
// Sent by the receive worker for every read that returned bytes; wParam and lParam are 0.
constexpr UINT WM_RXDATA = WM_USER + 1;

// Sync bytes go out every 10 ms until the first command frame; then the progress timer runs.
constexpr UINT_PTR TIMER_SYNC = 1;
constexpr UINT TIMER_SYNC_MS = RUN_SYNC_PERIOD_MS;
constexpr UINT_PTR TIMER_PROGRESS = 2;
constexpr UINT TIMER_PROGRESS_MS = 1;  // the window system raises it to its 10 ms minimum
// Progress ticks without a frame written after which the watchdog ends the run (about 10 s):
// they come at the window system's minimum period.
constexpr DWORD WATCHDOG_TICKS = RUN_SILENCE_LIMIT_MS / USER_TIMER_MINIMUM;

// The port box offers COM 1 to COM 4.
constexpr int PORT_BOX_NUMBERS = 4;

// The baud box lists the first entries of the rate table, and so shares its numbering.
constexpr int BAUD_BOX_ENTRIES = 8;
// The line's rate as the settings word and the baud box name it: its entry in the rate table.
constexpr BYTE LINE_BAUD_INDEX = BaudIndexOf(LINE_BAUD_RATE);
static_assert(LINE_BAUD_INDEX < BAUD_BOX_ENTRIES, "the baud box shows the line's rate");
// The settings word of every run: the boot loader's line.
static_assert(!LINE_PARITY_BIT && LINE_STOP_BITS == 1, "the word below says no parity, 1 stop");
constexpr SerialSettings LINE_SETTINGS{LINE_BAUD_INDEX, LINE_DATA_BITS, NOPARITY, ONESTOPBIT};

// The texts that end a run, each stated once: every success's box, and the status line after
// the closing frame; the status line of a success the watchdog ends; a failure's status line
// and box.
constexpr const char* RUN_TEXT_VERIFIED = "下载完成！校验无误！";
constexpr const char* RUN_TEXT_DONE = "下载完成！";
constexpr const char* RUN_TEXT_FAILED = "flash下载失败！";
constexpr const char* RUN_BOX_FAILED = "flash下载失败！！";

UINT ReceiveThreadProc(LPVOID pParam);

class CLoaderDialog : public CDialog {
public:
    explicit CLoaderDialog(CWnd* pParent = nullptr);
    ~CLoaderDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    // Window chrome
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnNextField();
    // The download
    afx_msg void OnAddFile();
    afx_msg void OnStart();
    afx_msg void OnStop();
    afx_msg void OnTimer(UINT nIDEvent);
    afx_msg LRESULT OnRxData(WPARAM wParam, LPARAM lParam);
    // The port box: each number tells which port it opens (app/PortBox.cpp), looked up again
    // whenever the user comes to the box.
    afx_msg void OnPortBoxFocus();
    afx_msg void OnPortBoxDropDown();
    afx_msg void OnPortBoxChange();

    UINT ReadBlock(BYTE* pBuffer);

private:
    void FillPortBox();
    void AddPortTip(HWND hWindow, UINT_PTR nId, UINT nFlags, const RECT& rect);
    void SetPortTip(HWND hWindow, UINT_PTR nId, const CString& strText);
    void DescribePorts();
    int ChosenPortNumber();
    void AddAboutItemToSystemMenu();
    void ResetRunBuffers();
    void BeginRun(DWORD nImageLength);
    void SetControlsForRun(BOOL bRunning);
    void KeepFocusOnAControl(int nID);
    void OnProgressTick();
    void EndByWatchdog();
    // The end of a run, by reply handling.
    void AccumulateChunk();
    BOOL IsLastBlockConfirmed(int nStateBefore) const;
    BOOL HasDeviceRestarted() const;
    void CloseConfirmedRun();
    BOOL SendCommandFrame();
    void SendBlock();
    // The outcome of a run: once decided, nothing more is sent or handled for that run.
    void DecideRun();
    void EndAsFailure();
    // The image: checked as a choice is, read once at the start of a run.
    int TakeImageSnapshot(DWORD* pnLength);
    static void ReportImageCheck(int nCheck);
    // The receive worker: one at a time, and ended before the members it uses go.
    void LaunchReceiveWorker();
    void WaitForReceiveWorker();
    void EndReceiveWorker();
    // m_bRunning is read by the worker while the UI thread writes it.
    BOOL IsRunning() { return InterlockedCompareExchange(&m_bRunning, FALSE, FALSE); }
    // Also holds the system's timer period at 1 ms while a run holds the port.
    void SetRunning(BOOL bRunning);

protected:
    DECLARE_MESSAGE_MAP()

    friend UINT ReceiveThreadProc(LPVOID pParam);

    CStatic m_staticFile;
    CStatic m_staticPort;
    CComboBox m_comboPort;
    CComboBox m_comboBaud;
    CProgressCtrl m_progress;
    BOOL m_bFileReady{};
    // TRUE while a run holds the port; a LONG, as the interlocked calls take it.
    LONG m_bRunning{};
    CSerialPort m_port;
    CLoaderProtocol m_protocol;
    SerialSettings m_settings{};
    BOOL m_bTransferStarted{};
    CString m_strImagePath;
    CFile m_imageFile;
    DWORD m_nImageLength{};
    DWORD m_nReadOffset{};
    DWORD m_nBytesSent{};
    DWORD m_nIdleTicks{};
    BYTE m_rxChunk[RX_BUFFER_BYTES]{};
    BYTE m_rxFrame[RX_BUFFER_BYTES]{};
    DWORD m_nRxChunkLen{};
    int m_nRxFrameLen{};
    BOOL m_bRxPartial{};
    BYTE m_txFrame[RX_BUFFER_BYTES]{};
    HICON m_hIcon{};
    HACCEL m_hAccel{};
    // The machine's ports behind the port box's numbers, and the tooltip control that tells
    // them, with what it tells for each number.
    CComPortList m_comPorts;
    HWND m_hPortTips{};
    CString m_strPortTexts[PORT_BOX_NUMBERS];
    // The running receive worker, kept so that a new run and the dialog's end can wait for it.
    CWinThread* m_pReceiveThread{};
    // The image as it was read at the start of the run; the blocks come from here, so a run
    // sends one version of the file, whatever happens to the file meanwhile.
    BYTE m_byImage[IMAGE_MAX_BYTES]{};
    // Set when the run's outcome is decided, before its box: from then on that run sends
    // nothing and handles no reply, also while the box is open. Cleared by the next start.
    BOOL m_bRunDecided{};
};

#endif

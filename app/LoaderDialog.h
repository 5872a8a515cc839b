// CLoaderDialog: the main window and the owner of everything a download needs: the controls,
// the serial port, the protocol engine, the image file and the buffers of a run.
#ifndef KORVANE_APP_LOADERDIALOG_H
#define KORVANE_APP_LOADERDIALOG_H

#include "platform/afx/afxwin.h"
#include "platform/afx/cfile.h"
#include "protocol/LoaderProtocol.h"
#include "res/resource.h"
#include "serial/SerialPort.h"

// The size of each of the dialog's byte buffers; the receive worker reads at most one less.
constexpr DWORD RX_BUFFER_BYTES = 1025;
// Sent by the receive worker for every read that returned bytes; wParam and lParam are 0.
constexpr UINT WM_RXDATA = WM_USER + 1;

// Sync bytes go out every 10 ms until the first command frame; then the progress timer runs.
constexpr UINT_PTR TIMER_SYNC = 1;
constexpr UINT TIMER_SYNC_MS = 10;
constexpr UINT_PTR TIMER_PROGRESS = 2;
constexpr UINT TIMER_PROGRESS_MS = 1;  // the window system raises it to its 10 ms minimum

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

    UINT ReadBlock(BYTE* pBuffer);

private:
    void AddAboutItemToSystemMenu();
    void ResetRunBuffers();
    void SetControlsForRun(BOOL bRunning);
    void OnProgressTick();
    void EndByWatchdog();
    void SendBlock();
    void EndOnImageFailure();
    BOOL ReadImageBytes(DWORD nOffset, BYTE* pBuffer, UINT nCount);
    // The receive worker: one at a time, and ended before the members it uses go.
    void LaunchReceiveWorker();
    void WaitForReceiveWorker();
    void EndReceiveWorker();
    // m_bRunning is read by the worker while the UI thread writes it.
    BOOL IsRunning() { return InterlockedCompareExchange(&m_bRunning, FALSE, FALSE); }
    void SetRunning(BOOL bRunning) { InterlockedExchange(&m_bRunning, bRunning); }

protected:
    DECLARE_MESSAGE_MAP()

    friend UINT ReceiveThreadProc(LPVOID pParam);

    CStatic m_staticFile;
    CStatic m_staticPort;
    CComboBox m_comboPort;
    CComboBox m_comboBaud;
    CProgressCtrl m_progress;
    BOOL m_bFileReady{};
    BOOL m_bRunning{};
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
    // The running receive worker, kept so that a new run and the dialog's end can wait for it.
    CWinThread* m_pReceiveThread{};
};

// ReadBlock's answer when the image can no longer be read as it was when the run started.
constexpr UINT READ_BLOCK_FAILED = static_cast<UINT>(-1);

#endif

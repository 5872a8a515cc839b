// SPDX-License-Identifier: MIT
#include "app/LoaderDialog.h"

#include <cstdio>
#include <cstring>

// The message map: every window message and command the main dialog handles itself.
// clang-format off
BEGIN_MESSAGE_MAP(CLoaderDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BTN_START, &CLoaderDialog::OnStart)
ON_BN_CLICKED(IDC_BTN_STOP, &CLoaderDialog::OnStop)
ON_BN_CLICKED(IDC_BTN_ADDFILE, &CLoaderDialog::OnAddFile)
ON_COMMAND(ID_NEXT_FIELD, &CLoaderDialog::OnNextField)
ON_WM_TIMER()
ON_MESSAGE(WM_RXDATA, &CLoaderDialog::OnRxData)
ON_CBN_SETFOCUS(IDC_COMBO_PORT, &CLoaderDialog::OnPortBoxFocus)
ON_CBN_DROPDOWN(IDC_COMBO_PORT, &CLoaderDialog::OnPortBoxDropDown)
ON_CBN_SELCHANGE(IDC_COMBO_PORT, &CLoaderDialog::OnPortBoxChange)
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr const char* kCaption = "Korvane-V1.0  korvane@example.com";

// A rate as the baud box shows it: right-aligned in six places.
void AddBaudRate(CComboBox& box, DWORD nRate) {
    // Twelve bytes hold the largest DWORD, ten digits and the terminator; 19200 becomes " 19200",
    // with one leading space.
    char szRate[12];
    std::snprintf(szRate, sizeof szRate, "%6lu", static_cast<unsigned long>(nRate));
    box.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(szRate));
}

}  // namespace

CLoaderDialog::CLoaderDialog(CWnd* pParent) : CDialog(IDD_MAIN, pParent) {
    m_hIcon = ::LoadIcon(AfxFindResourceHandle(MAKEINTRESOURCE(IDI_MAIN), RT_GROUP_ICON),
                         MAKEINTRESOURCE(IDI_MAIN));
}

void CLoaderDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PORT_STATUS, m_staticPort);
    DDX_Control(pDX, IDC_COMBO_PORT, m_comboPort);
    DDX_Control(pDX, IDC_COMBO_BAUD, m_comboBaud);
    DDX_Control(pDX, IDC_FILE_STATUS, m_staticFile);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

BOOL CLoaderDialog::OnInitDialog() {
    // Goes first: the lines below use the control members, which DoDataExchange attaches during
    // this call.
    CDialog::OnInitDialog();
    AddAboutItemToSystemMenu();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // The table shares the dialog template's name; PreTranslateMessage skips the translation when
    // the handle is null.
    m_hAccel = ::LoadAccelerators(AfxGetResourceHandle(), m_lpszTemplateName);
    SetWindowText(kCaption);

    // Entries go in by table order, since an entry's position is taken as its rate index when
    // LINE_BAUD_INDEX selects one below.
    for (int i = 0; i < BAUD_BOX_ENTRIES; ++i)
        AddBaudRate(m_comboBaud, g_dwBaudRates[i]);
    m_comboBaud.SendMessage(CB_SETCURSEL, LINE_BAUD_INDEX, 0);
    // Shown for information: LINE_SETTINGS fixes the rate, so the user cannot choose another.
    m_comboBaud.EnableWindow(FALSE);
    FillPortBox();

    m_staticFile.SetWindowText("尚未添加文件!");
    m_progress.EnableWindow(FALSE);
    GetDlgItem(IDC_BTN_START)->EnableWindow(FALSE);
    m_bFileReady = FALSE;
    // Written directly, not through SetRunning, which also handles the system's timer period; no
    // receive worker has been launched yet.
    m_bRunning = FALSE;
    m_staticPort.SetWindowText("尚未打开串口!");
    GetDlgItem(IDC_BTN_STOP)->EnableWindow(FALSE);
    m_strImagePath = "";
    ResetRunBuffers();
    return TRUE;  // the dialog manager puts the focus on the first tab stop
}

// Clears the image length, the receive state and the three frame buffers. m_nReadOffset,
// m_nBytesSent, m_nIdleTicks, m_bRunDecided and m_byImage keep their values, so a caller that
// needs them reset must do it itself.
void CLoaderDialog::ResetRunBuffers() {
    m_nImageLength = 0;
    m_bTransferStarted = FALSE;
    m_nRxChunkLen = 0;
    m_nRxFrameLen = 0;
    m_bRxPartial = FALSE;
    memset(m_rxChunk, 0, sizeof(m_rxChunk));
    memset(m_rxFrame, 0, sizeof(m_rxFrame));
    memset(m_txFrame, 0, sizeof(m_txFrame));
}

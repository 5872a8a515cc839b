// SPDX-License-Identifier: MIT
// The main window's chrome: the About item of the system menu, the minimized icon, and Enter
// moving the focus to the next field instead of closing the dialog.
#include "app/AboutBox.h"
#include "app/LoaderDialog.h"

namespace {
constexpr UINT kSystemCommandMask = 0xFFF0;  // the low four bits belong to the system
}

void CLoaderDialog::AddAboutItemToSystemMenu() {
    CMenu* pSysMenu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE));
    if (!pSysMenu)
        return;
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUT_ITEM);
    if (strAboutMenu.IsEmpty())
        return;
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, IDM_ABOUT, strAboutMenu);
}

void CLoaderDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & kSystemCommandMask) == IDM_ABOUT) {
        CAboutBox dlgAbout;
        dlgAbout.DoModal();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CLoaderDialog::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    // Signed division truncates toward zero: a client width of 0 puts a 32-pixel icon at -15.
    int x = (rect.right - rect.left - cxIcon + 1) / 2;
    int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CLoaderDialog::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

BOOL CLoaderDialog::PreTranslateMessage(MSG* pMsg) {
    bool isKeyMessage = pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_KEYLAST;
    if (isKeyMessage && m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CLoaderDialog::OnNextField() {
    CWnd* pFocus = CWnd::FromHandle(::GetFocus());
    HWND hFocus = pFocus ? pFocus->m_hWnd : nullptr;
    CWnd* pNext = CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, hFocus, FALSE));
    if (pNext)
        pNext->SetFocus();
}

/*
 * Runs template dialogs modally on a Qt event loop while messages and commands keep their Win32
 * form. DoModal creates the window and sends WM_INITDIALOG, which the message map leads to
 * OnInitDialog, then blocks in RunModalLoop. OnOK and OnCancel finish through EndDialog, which
 * stores the result, hides the widget and stops the loop; DoModal then destroys the window and
 * returns that result.
 */
#include "platform/afx/cdialog.h"

#include <QEventLoop>
#include <QWidget>

#include "platform/afx/cwinapp.h"
#include "platform/win32/user/controls.h"
#include "platform/win32/resources/resources.h"

// The handle test lets DoDataExchange run repeatedly: a control already bound is skipped when OnOK
// exchanges data again.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (!rControl.m_hWnd && pDX && pDX->m_pDlgWnd)
        rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)),
      m_nIDHelp(nIDTemplate),
      m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    if (m_hWnd)
        DestroyWindow();
}

HWND CDialog::OwnerWindow() const {
    if (m_pParentWnd)
        return m_pParentWnd->m_hWnd;
    // Without a parent the application's main window owns the dialog, unless this is it.
    CWnd* main = AfxGetMainWnd();
    return main && main != this ? main->m_hWnd : nullptr;
}

INT_PTR CDialog::DoModal() {
    win32::DialogTemplate tpl;
    // MAKEINTRESOURCE stored the id as the pointer's value, so it is converted back and not
    // dereferenced.
    int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName));
    if (!win32::CurrentResourceModule().LoadDialog(id, tpl))
        return -1;
    // Reset before WM_INITDIALOG is sent, because OnInitDialog may already call EndDialog.
    m_bEnded = false;
    m_nModalResult = -1;
    HWND hWnd = win32::CreateDialogWindow(tpl, OwnerWindow(), &CWnd::CALLBACK_WndProc, this);
    m_hWnd = hWnd;
    // A nonzero answer asks for the default focus; an OnInitDialog that placed the focus itself
    // returns FALSE.
    if (SendMessage(WM_INITDIALOG, 0, 0)) {
        HWND first = ::GetNextDlgTabItem(hWnd, nullptr, FALSE);
        if (first)
            ::SetFocus(first);
    }
    if (!m_bEnded && ::IsWindow(hWnd))
        RunModalLoop();
    if (::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    m_hWnd = nullptr;
    return m_nModalResult;
}

void CDialog::RunModalLoop() {
    QWidget* widget = win32::WidgetOf(m_hWnd);
    widget->show();
    widget->raise();
    widget->activateWindow();
    QEventLoop loop;
    m_pModalLoop = &loop;
    // Showing the widget can run handlers that call EndDialog. Tested again because exec() would
    // not notice an exit requested before it started.
    if (!m_bEnded)
        loop.exec(QEventLoop::DialogExec);
    m_pModalLoop = nullptr;
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = true;
    // Only hidden here; DoModal destroys the window once the loop has returned.
    if (QWidget* widget = win32::WidgetOf(m_hWnd))
        widget->hide();
    if (m_pModalLoop)
        m_pModalLoop->exit(0);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

// The dialog's own maps come first, so a dialog can override an application command.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
    if (CWnd::OnCmdMsg(nID, nCode))
        return TRUE;
    // Commands no dialog handles go on to the application (ID_HELP, for instance).
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode) : FALSE;
}

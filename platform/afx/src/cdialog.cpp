// SPDX-License-Identifier: MIT
#include "platform/afx/cdialog.h"

#include "platform/afx/cwinapp.h"

// Binds only a control that has no window yet, so repeating the exchange on each UpdateData leaves
// bound controls alone.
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
    // The object travels as the init parameter: AfxDlgProc gets it back as the lParam of
    // WM_INITDIALOG and attaches it there.
    INT_PTR result = ::DialogBoxParamA(AfxGetResourceHandle(), m_lpszTemplateName, OwnerWindow(),
                                       &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;  // the window is gone
    return result;
}

namespace {

// A message a dialog hands to the dialog manager from inside its own handling. DefDlgProc asks
// the dialog procedure first; that one question must be answered FALSE, or the handler would
// run again.
struct DefaultedMessage {
    HWND hWnd;
    UINT message;
    bool bAsked;
};
// Points into the stack frame of the innermost running CDialog::DefWindowProc on this thread, or
// is null.
thread_local DefaultedMessage* t_pDefaulted = nullptr;

// Answers true once per record. Setting bAsked means that the same message, sent again while the
// default handling runs, reaches the handlers as usual.
bool IsBeingDefaulted(HWND hWnd, UINT message) {
    DefaultedMessage* pDefaulted = t_pDefaulted;
    if (!pDefaulted || pDefaulted->bAsked || pDefaulted->hWnd != hWnd ||
        pDefaulted->message != message)
        return false;
    pDefaulted->bAsked = true;
    return true;
}

// For these messages the dialog manager takes the procedure's own return value; results of the
// others travel through DWLP_MSGRESULT.
bool ReturnsItsResult(UINT message) {
    return message == WM_INITDIALOG || message == WM_QUERYDRAGICON;
}

}  // namespace

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG && !CWnd::FromHandlePermanent(hWnd))
        reinterpret_cast<CDialog*>(lParam)->Attach(hWnd);
    // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no object yet and are
    // left to the dialog manager.
    if (!CWnd::FromHandlePermanent(hWnd) || IsBeingDefaulted(hWnd, message))
        return FALSE;
    LRESULT result = CWnd::CALLBACK_WndProc(hWnd, message, wParam, lParam);
    if (ReturnsItsResult(message))
        return result;
    // The handler may have destroyed the window, so the result is stored only if it still exists.
    if (::IsWindow(hWnd))
        ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

// An unhandled WM_CLOSE, for example, comes here from WindowProc; DefDlgProc asks AfxDlgProc about
// it again, gets FALSE through the record and then does its default work.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    DefaultedMessage defaulted{m_hWnd, message, false};
    DefaultedMessage* pOuter = t_pDefaulted;
    t_pDefaulted = &defaulted;
    LRESULT result = ::DefDlgProcA(m_hWnd, message, wParam, lParam);
    // Default handling can nest, so the outer record is put back rather than null.
    t_pDefaulted = pOuter;
    return result;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    // TRUE says that wParam is a control's handle, not a direction. Unlike a bare SetFocus, this
    // message also keeps the default button's border right.
    if (pWndCtrl)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

// FALSE moves data from members to controls. Returning TRUE lets the dialog manager set the
// initial focus; an override that sets it itself returns FALSE.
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

BOOL CDialog::OnCmdMsg(UINT nID, int nCode) {
    if (CWnd::OnCmdMsg(nID, nCode))
        return TRUE;
    // Commands no dialog handles go on to the application (ID_HELP, for instance).
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode) : FALSE;
}

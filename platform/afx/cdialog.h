// SPDX-License-Identifier: MIT
// CDialog: a dialog from a template, run modally; data exchange binds controls to members.
#ifndef KORVANE_PLATFORM_AFX_CDIALOG_H
#define KORVANE_PLATFORM_AFX_CDIALOG_H

#include "platform/afx/cwnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Binds a control wrapper to the dialog's control with that id.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog box of the template (DialogBoxParam) until EndDialog. Returns the result
    // given to EndDialog, -1 when the window cannot be created.
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Puts the focus on a control of the dialog the dialog manager's way (WM_NEXTDLGCTL).
    void GotoDlgCtrl(CWnd* pWndCtrl);

    LPCTSTR m_lpszTemplateName;
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    // What the dialog does not handle, and what a handler passes on with Default(), is the
    // dialog manager's (DefDlgProc), never a plain window's.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    HWND OwnerWindow() const;
};

// The dialog procedure of the framework's dialogs. WM_INITDIALOG brings the CDialog (lParam)
// and attaches it; every message then goes through the object's message maps. A message they
// handle returns TRUE with its result in DWLP_MSGRESULT (WM_INITDIALOG and WM_QUERYDRAGICON
// return it directly); the rest returns FALSE, for the dialog manager.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

#endif

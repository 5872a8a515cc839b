// SPDX-License-Identifier: MIT
// CFileDialog: the file-open dialog of the platform (GetOpenFileName), in the UI's language.
// Only open dialogs are offered: nothing here saves a file.
#ifndef KORVANE_PLATFORM_AFX_CFILEDIALOG_H
#define KORVANE_PLATFORM_AFX_CFILEDIALOG_H

#include "platform/afx/cwnd.h"

class CFileDialog {
public:
    // lpszFilter: "description|pattern|description|pattern||", as the framework writes it.
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0);
    virtual ~CFileDialog() = default;

    // IDOK when the user confirmed a choice, IDCANCEL otherwise (and always for a save dialog).
    virtual INT_PTR DoModal();
    CString GetPathName() const { return m_strPathName; }  // folders, name and extension
    CString GetFileName() const;                           // name and extension

private:
    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPathName;
    size_t m_nFileOffset = 0;  // where the name begins in m_strPathName
};

#endif

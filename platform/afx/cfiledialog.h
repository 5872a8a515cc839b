// CFileDialog: the file-open dialog, Qt's own (the same under every desktop), in Chinese.
#ifndef KORVANE_PLATFORM_AFX_CFILEDIALOG_H
#define KORVANE_PLATFORM_AFX_CFILEDIALOG_H

#include "platform/afx/cwnd.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_FILEMUSTEXIST 0x00001000

class CFileDialog {
public:
    // lpszFilter: "description|pattern|description|pattern||", as the framework writes it.
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr, DWORD dwSize = 0);
    virtual ~CFileDialog() = default;

    // IDOK when the user confirmed a choice, IDCANCEL otherwise.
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
};

#endif

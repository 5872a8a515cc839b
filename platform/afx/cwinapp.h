// SPDX-License-Identifier: MIT
// CWinThread, CWinApp and the framework's global functions.
#ifndef KORVANE_PLATFORM_AFX_CWINAPP_H
#define KORVANE_PLATFORM_AFX_CWINAPP_H

#include "platform/afx/cwnd.h"

#define ID_HELP 0xE146
#define THREAD_PRIORITY_NORMAL 0

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
public:
    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // The framework deletes the object (and closes its handle) when the thread ends.
    BOOL m_bAutoDelete = TRUE;

    ~CWinThread() override;
    DWORD ResumeThread();
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // A dialog-based program runs its main dialog inside InitInstance and returns FALSE; the
    // framework then calls ExitInstance. A framework message loop (Run) is not offered.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Records the name; nothing is read or stored under it.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    afx_msg void OnHelp() {}

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    HINSTANCE m_hInstance = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    friend void AfxInitApplication(const char* moduleFileName);
    CString m_strAppName;
    CString m_strExeName;
    CString m_strRegistryKey;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
void AfxEnableControlContainer(void* pOccManager = nullptr);

// Shows a modal box captioned with the application's name. Without an icon in nType, OK boxes
// carry the exclamation icon and question boxes the question mark.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                           int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

// The application's name as the framework derives it: the module's file name without folder
// and extension.
CString AfxAppNameFromModule(const char* moduleFileName);

// Starts the framework on the user-interface thread: names the application after the module
// file and offers every key message to the framework objects first (PreTranslateMessage).
void AfxInitApplication(const char* moduleFileName);

// The framework's part of the program's entry, called by the program's WinMain: names the
// application after its module, runs InitInstance, then ExitInstance, and returns what that
// returns.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

#endif

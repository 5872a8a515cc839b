// SPDX-License-Identifier: MIT
#include "app/LoaderApp.h"

#include <tchar.h>

#include "app/LoaderDialog.h"

// clang-format off
BEGIN_MESSAGE_MAP(CLoaderApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()
// clang-format on

CLoaderApp theApp;

BOOL CLoaderApp::InitInstance() {
    InitCommonControls();  // the progress bar's window class
    CWinApp::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(_T("应用程序向导生成的本地应用程序"));

    CLoaderDialog dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // FALSE: no message loop of the application; the program lives as long as its dialog.
    return FALSE;
}

// SPDX-License-Identifier: MIT
#include "platform/afx/cwinapp.h"

#include <vector>

#include "platform/afx/cdialog.h"

namespace {

// The one application object of the process (theApp), as the framework knows it.
CWinApp*& TheApplication() {
    static CWinApp* app = nullptr;
    return app;
}

// Offers a key message to the framework objects of its window and of the windows around it,
// from the control up to its dialog, as the framework's message pump does.
BOOL PreTranslateThroughFramework(MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (::GetAncestor(h, GA_ROOT) == h)
            break;
    }
    return FALSE;
}

// The message filter through which the window layer offers a dialog's key messages.
LRESULT FrameworkMessageFilter(int code, WPARAM, LPARAM lParam) {
    return code == MSGF_DIALOGBOX ? PreTranslateThroughFramework(reinterpret_cast<MSG*>(lParam))
                                  : FALSE;
}

// The executable's path, however long it is.
CString ModuleFileName() {
    for (DWORD size = MAX_PATH;; size *= 2) {
        std::vector<char> buffer(size);
        DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), size);
        if (n < size)
            return CString(buffer.data(), static_cast<int>(n));
    }
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()
// clang-format on

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    TheApplication() = this;
}

CWinApp::~CWinApp() {
    if (TheApplication() == this)
        TheApplication() = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}
int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey;
}

CWinApp* AfxGetApp() {
    return TheApplication();
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    return ::GetModuleHandleA(nullptr);
}
HINSTANCE AfxGetResourceHandle() {
    return ::GetModuleHandleA(nullptr);
}
HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR) {
    return ::GetModuleHandleA(nullptr);
}
void AfxEnableControlContainer(void*) {}

CString AfxAppNameFromModule(const char* moduleFileName) {
    std::string path = moduleFileName ? moduleFileName : "";
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return CString(name);
}

void AfxInitApplication(const char* moduleFileName) {
    ::SetWindowsHookExA(WH_MSGFILTER, &FrameworkMessageFilter, nullptr, ::GetCurrentThreadId());
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    app->m_strExeName = AfxAppNameFromModule(moduleFileName);
    app->m_pszExeName = app->m_strExeName;
    app->m_hInstance = ::GetModuleHandleA(nullptr);
    // No name was given and the resources hold no title: the application is named after its file.
    if (!app->m_pszAppName)
        app->m_pszAppName = app->m_strExeName;
}

int AfxWinMain(HINSTANCE, HINSTANCE, LPTSTR, int) {
    AfxInitApplication(ModuleFileName());
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    app->InitInstance();
    return app->ExitInstance();
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    if ((nType & MB_ICONMASK) == 0) {
        UINT buttons = nType & MB_TYPEMASK;
        nType |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION
                                                                    : MB_ICONEXCLAMATION;
    }
    // The box belongs to the active dialog of the program, else the main window.
    HWND owner = ::GetActiveWindow();
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    CWinApp* app = AfxGetApp();
    return ::MessageBoxA(owner, lpszText, app && app->m_pszAppName ? app->m_pszAppName : "", nType);
}

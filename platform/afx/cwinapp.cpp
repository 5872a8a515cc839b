#include "platform/afx/cwinapp.h"

#include <QApplication>
#include <QWidget>

#include "platform/afx/cdialog.h"
#include "platform/win32/resources.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/session_end.h"
#include "platform/win32/window_table.h"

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
        if (win32::TopLevelOf(h) == h)
            break;
    }
    return FALSE;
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

int CWinApp::Run() {
    QApplication::exec();
    return ExitInstance();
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
    return win32::ModuleInstance();
}
HINSTANCE AfxGetResourceHandle() {
    return win32::ModuleInstance();
}
HINSTANCE AfxFindResourceHandle(LPCTSTR, LPCTSTR) {
    return win32::ModuleInstance();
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

void AfxInitApplication(const char* moduleFileName, const win32::ResourceModule& module) {
    win32::AttachUserInterface(module, &PreTranslateThroughFramework);
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    app->m_strExeName = AfxAppNameFromModule(moduleFileName);
    app->m_pszExeName = app->m_strExeName;
    app->m_hInstance = win32::ModuleInstance();
    // No name was given and the resources hold no title: the application is named after its file.
    if (!app->m_pszAppName)
        app->m_pszAppName = app->m_strExeName;
}

int AfxWinMain(int argc, char** argv, const win32::ResourceModule& module) {
    QApplication qtApp(argc, argv);
    AfxInitApplication(argc > 0 ? argv[0] : "", module);
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    int code = app->InitInstance() ? app->Run() : app->ExitInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Everything the program held is released by now: a signal that ended it may end it.
    win32::EndProcessIfSignalled();
    return code;
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    if ((nType & MB_ICONMASK) == 0) {
        UINT buttons = nType & MB_TYPEMASK;
        nType |= (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION
                                                                    : MB_ICONEXCLAMATION;
    }
    // The box belongs to the active dialog of the program, else the main window.
    HWND owner = nullptr;
    if (QWidget* active = QApplication::activeModalWidget())
        owner = win32::WindowTable::Instance().FromWidget(active);
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    CWinApp* app = AfxGetApp();
    return ::MessageBoxA(owner, lpszText, app && app->m_pszAppName ? app->m_pszAppName : "", nType);
}
